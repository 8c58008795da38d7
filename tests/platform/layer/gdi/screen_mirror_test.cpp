// Frames written with set_changed_rows and copied whole to the screen send only what changed,
// while the screen is left as whole copies would leave it: the layer's own writes over the frame's
// place since are sent again, and whatever the layer cannot account for (a window shown, the
// section written some other way, another place) sends it whole.
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/changed_rows.h"
#include "tests/platform/layer/test_support.h"

namespace platform::layer_test {
namespace {

struct Sent {
  int x, y;
  Rect part;  // in the source's pixels
  friend bool operator==(const Sent&, const Sent&) = default;
};

void PrintTo(const Sent& s, std::ostream* os) {
  *os << "at " << s.x << "," << s.y << ": " << s.part.width << " x " << s.part.height << " from "
      << s.part.left << "," << s.part.top;
}

// A headless display that notes every write it is given.
class NotingDisplay final : public Display {
 public:
  NotingDisplay(std::unique_ptr<Display> inner, std::vector<Sent>& sent)
      : inner_(std::move(inner)), sent_(sent) {}
  int width() const override { return inner_->width(); }
  int height() const override { return inner_->height(); }
  void read(int x, int y, Surface& target) const override { inner_->read(x, y, target); }
  void write(int x, int y, const Surface& source) override {
    sent_.push_back({x, y, Rect{0, 0, source.width(), source.height()}});
    inner_->write(x, y, source);
  }
  void write_changed(int x, int y, const Surface& source, Rect changed) override {
    sent_.push_back({x, y, changed});
    inner_->write_changed(x, y, source, changed);
  }
  std::uint64_t changes() const override { return inner_->changes(); }
  HWND create_window(Rect bounds) override { return inner_->create_window(bounds); }
  void destroy_window(HWND window) override { inner_->destroy_window(window); }
  void show_window(HWND window, bool visible) override { inner_->show_window(window, visible); }
  void move_window(HWND window, Rect bounds) override { inner_->move_window(window, bounds); }
  void set_window_content(HWND window, const Surface& content) override {
    inner_->set_window_content(window, content);
  }
  bool window_visible(HWND window) const override { return inner_->window_visible(window); }
  Rect window_bounds(HWND window) const override { return inner_->window_bounds(window); }

 private:
  std::unique_ptr<Display> inner_;
  std::vector<Sent>& sent_;
};

constexpr int frame_width = 10;
constexpr int frame_height = 7;
constexpr int at_x = 3;
constexpr int at_y = 2;

// A 10 × 7 frame buffer written into a section and shown at (3, 2) of a 16 × 12 screen, the way
// an effect's frame loop does it.
class ScreenMirrorTest : public ::testing::Test {
 public:
  ScreenMirrorTest()
      : scope_(std::make_unique<NotingDisplay>(make_headless_display(16, 12), sent_)),
        frame_(frame_width, frame_height),
        section_(memory_.get(), frame_width, frame_height) {
    frame_.fill(Color{1, 2, 3});
  }

  // Writes the buffer with `changed` and shows the section; what was sent.
  std::vector<Sent> show(const Rect& changed) {
    sent_.clear();
    const BITMAPINFO info = header(frame_width, frame_height);
    set_changed_rows(memory_.get(), section_.get(), 0, frame_height, frame_.data(), &info,
                     dib_rgb_colors, changed);
    const HGDIOBJ old = SelectObject(memory_.get(), section_.get());
    BitBlt(screen_.get(), at_x, at_y, frame_width, frame_height, memory_.get(), 0, 0, srccopy);
    SelectObject(memory_.get(), old);
    return sent_;
  }

  // The screen shows the whole frame at its place.
  void expect_frame_on_screen() {
    Surface shown(frame_width, frame_height);
    display().read(at_x, at_y, shown);
    EXPECT_EQ(shown, frame_);
  }

  Display& display() { return current_display(); }

  std::vector<Sent> sent_;
  DisplayScope scope_;
  ScreenDc screen_;
  MemoryDc memory_{screen_.get()};
  Surface frame_;
  Section section_;
};

const Rect whole{0, 0, frame_width, frame_height};

TEST_F(ScreenMirrorTest, ALaterFrameSendsOnlyWhatChanged) {
  EXPECT_EQ(show(whole), (std::vector<Sent>{{at_x, at_y, whole}}));
  frame_.set_pixel(4, 3, Color{9, 9, 9});
  frame_.set_pixel(6, 5, Color{8, 8, 8});
  const Rect changed{4, 3, 3, 3};
  EXPECT_EQ(show(changed), (std::vector<Sent>{{at_x, at_y, changed}}));
  expect_frame_on_screen();
  // Nothing changed: nothing to send.
  EXPECT_EQ(show(Rect{}), (std::vector<Sent>{{at_x, at_y, Rect{}}}));
  expect_frame_on_screen();
}

TEST_F(ScreenMirrorTest, TheLayersOwnPaintOverTheFrameIsSentAgain) {
  show(whole);
  {
    // Two rows across the frame's bottom edge, as an effect's strip is painted after each block.
    Section strip(memory_.get(), frame_width, 2);
    strip.fill(marker);
    const HGDIOBJ old = SelectObject(memory_.get(), strip.get());
    BitBlt(screen_.get(), at_x, at_y + frame_height - 1, frame_width, 2, memory_.get(), 0, 0,
           srccopy);
    SelectObject(memory_.get(), old);
  }
  frame_.set_pixel(1, 1, Color{7, 7, 7});
  // The two apart, since the box around both would be most of the frame.
  EXPECT_EQ(show(Rect{1, 1, 1, 1}),
            (std::vector<Sent>{{at_x, at_y, Rect{1, 1, 1, 1}},
                               {at_x, at_y, Rect{0, frame_height - 1, frame_width, 1}}}));
  expect_frame_on_screen();
  // Close together, as one.
  frame_.set_pixel(3, 5, Color{6, 6, 6});
  show(whole);  // (puts the strip's row back first)
  BitBlt(screen_.get(), at_x, at_y + frame_height - 1, 4, 1, screen_.get(), 0, 0, srccopy);
  EXPECT_EQ(show(Rect{0, 5, 4, 1}), (std::vector<Sent>{{at_x, at_y, Rect{0, 5, 4, 2}}}));
  expect_frame_on_screen();
}

TEST_F(ScreenMirrorTest, WhatTheLayerCannotAccountForSendsTheFrameWhole) {
  struct Change {
    const char* what;
    void (*make)(ScreenMirrorTest& test);
  };
  const Change changes[] = {
      {"a window shown over the screen",
       [](ScreenMirrorTest& test) {
         const HWND window = test.display().create_window(Rect{0, 0, 5, 5});
         test.display().show_window(window, true);
         test.display().destroy_window(window);
       }},
      {"the section written by a plain SetDIBits",
       [](ScreenMirrorTest& test) {
         const BITMAPINFO info = header(frame_width, frame_height);
         SetDIBits(test.memory_.get(), test.section_.get(), 0, frame_height, test.frame_.data(),
                   &info, dib_rgb_colors);
       }},
      {"the section drawn on",
       [](ScreenMirrorTest& test) {
         const HGDIOBJ old = SelectObject(test.memory_.get(), test.section_.get());
         BitBlt(test.memory_.get(), 0, 0, 2, 2, test.screen_.get(), 0, 0, srccopy);
         SelectObject(test.memory_.get(), old);
         test.frame_.set_pixel(0, 0, Color{0, 0, 0});  // ...and the buffer no longer matches it
       }},
  };
  for (const Change& change : changes) {
    show(whole);
    change.make(*this);
    frame_.set_pixel(2, 2, Color{5, 6, 7});
    EXPECT_EQ(show(Rect{2, 2, 1, 1}), (std::vector<Sent>{{at_x, at_y, whole}})) << change.what;
    expect_frame_on_screen();
    frame_.fill(Color{1, 2, 3});
  }
}

TEST_F(ScreenMirrorTest, ShownElsewhereTheFrameGoesWhole) {
  show(whole);
  sent_.clear();
  const HGDIOBJ old = SelectObject(memory_.get(), section_.get());
  BitBlt(screen_.get(), at_x + 1, at_y, frame_width, frame_height, memory_.get(), 0, 0, srccopy);
  SelectObject(memory_.get(), old);
  EXPECT_EQ(sent_, (std::vector<Sent>{{at_x + 1, at_y, whole}}));
}

#ifndef NDEBUG
TEST_F(ScreenMirrorTest, ABrokenPromiseStopsADebugBuild) {
  show(whole);
  frame_.set_pixel(9, 6, Color{4, 4, 4});
  EXPECT_DEATH(show(Rect{0, 0, 2, 2}), "changed outside the rectangle");
}
#endif

}  // namespace
}  // namespace platform::layer_test
