/*
 * Checks that Rotate_Resize puts a form back to the size recorded by Rotate_Create, and that a
 * component releases a held image when destroyed. Window moves pass through a display wrapper that
 * lists them before handing them to a headless display, so a test sees the order of changes as
 * well as the final size. Rotate_Create has to come first, as it records the size; once
 * Write_Rastr has set the flag, Rotate_Resize is expected to leave the form alone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "component/TTwirlix.h"
#include "component_fixture.h"
#include "platform/display.h"
#include "platform/layer.h"

namespace {

using component_test::PrivateTempDir;
using platform::Rect;

// A headless display that also lists every move of a window, to show the order of changes.
class MoveRecordingDisplay : public platform::Display {
 public:
  explicit MoveRecordingDisplay(std::vector<Rect>& moves)
      : inner_(platform::make_headless_display(800, 600)), moves_(moves) {}
  int width() const override { return inner_->width(); }
  int height() const override { return inner_->height(); }
  void read(int x, int y, platform::Surface& target) const override { inner_->read(x, y, target); }
  void write(int x, int y, const platform::Surface& source) override {
    inner_->write(x, y, source);
  }
  platform::HWND create_window(Rect bounds) override { return inner_->create_window(bounds); }
  void destroy_window(platform::HWND w) override { inner_->destroy_window(w); }
  void show_window(platform::HWND w, bool visible) override { inner_->show_window(w, visible); }
  void move_window(platform::HWND w, Rect bounds) override {
    moves_.push_back(bounds);
    inner_->move_window(w, bounds);
  }
  void set_window_content(platform::HWND w, const platform::Surface& content) override {
    inner_->set_window_content(w, content);
  }
  bool window_visible(platform::HWND w) const override { return inner_->window_visible(w); }
  Rect window_bounds(platform::HWND w) const override { return inner_->window_bounds(w); }

 private:
  std::unique_ptr<platform::Display> inner_;
  // Held by reference, so the vector has to outlive this display.
  std::vector<Rect>& moves_;
};

class ResizeTest : public ::testing::Test {
 protected:
  ResizeTest() {
    form_.SetBounds(20, 30, 640, 480);
    form_.Show();
  }

  PrivateTempDir temp_;  // empty: no stored picture
  // Declared before display_, which keeps a reference to it; members are destroyed in reverse, so
  // form_ goes first, while the display and clock are still in place.
  std::vector<Rect> moves_;
  platform::DisplayScope display_{std::make_unique<MoveRecordingDisplay>(moves_)};
  platform::RecordingClock clock_;
  platform::SleepClockScope clock_scope_{clock_};
  host::TForm form_{nullptr};
};

TEST_F(ResizeTest, GivesTheFormBackTheRecordedSizeWidthFirst) {
  TTwirlix& t = host::make_owned<TTwirlix>(form_);
  t.Rotate_Create();  // nothing stored: records 640 × 480 and clears the flag
  ASSERT_FALSE(t.effect_done());
  form_.SetWidth(500);
  form_.SetHeight(300);
  moves_.clear();
  t.Rotate_Resize();
  // One entry per changed side: from 500 × 300 the width goes first, giving 640 × 300, then the
  // height, giving 640 × 480.
  EXPECT_EQ(moves_, (std::vector<Rect>{{20, 30, 640, 300}, {20, 30, 640, 480}}));
  EXPECT_EQ(form_.Width(), 640);
  EXPECT_EQ(form_.Height(), 480);
}

TEST_F(ResizeTest, ChangesNothingOnceTheEffectIsDone) {
  TTwirlix& t = host::make_owned<TTwirlix>(form_);
  t.Rotate_Create();
  t.Write_Rastr();  // stores the picture and sets the flag
  ASSERT_TRUE(t.effect_done());
  form_.SetBounds(20, 30, 500, 300);
  // Drops any move made by SetBounds, so an empty list afterwards means Rotate_Resize moved
  // nothing.
  moves_.clear();
  t.Rotate_Resize();
  EXPECT_TRUE(moves_.empty());
  EXPECT_EQ(form_.Width(), 500);
  EXPECT_EQ(form_.Height(), 300);
}

// An image still held when the component goes (no closing effect ran) is released with it.
TEST_F(ResizeTest, AComponentDestroyedWhileHoldingItsImageReleasesIt) {
  form_.SetBounds(20, 30, 64, 48);
  {
    TTwirlix first(&form_);
    first.Rotate_Create();
    first.Write_Rastr();
  }
  // Taken after first is gone, so that the comparison covers only what second acquires.
  const platform::LiveHandles before = platform::live_handles();
  {
    TTwirlix second(&form_);
    second.Rotate_Create();  // the stored size matches: plays and keeps the image
    ASSERT_TRUE(second.image_held());
    EXPECT_NE(platform::live_handles(), before);
  }
  EXPECT_EQ(platform::live_handles(), before);
}

}  // namespace
