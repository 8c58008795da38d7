/*
 * Checks how a form drives its window on the current display, using headless displays whose pixels
 * can be read back. The window is made on first need, follows the form's bounds, shows its picture
 * or painter's output, and goes with the form. A form can instead adopt another program's window;
 * it then reads the rectangle from the display and leaves the content alone. A display wrapped
 * around the headless one plays that other program.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "host/objects/TForm.h"
#include "platform/display.h"

namespace {

using platform::Color;
using platform::Rect;
using platform::Surface;

// The channels are listed blue first, so the last value is the red one.
constexpr Color red{0x00, 0x00, 0xFF};
constexpr Color blue{0xFF, 0x00, 0x00};
constexpr Color black{};

Surface solid(int width, int height, Color color) {
  Surface s(width, height);
  s.fill(color);
  return s;
}

// The member order matters. The form is declared last and so destroyed first, while the display
// its window lives on is still there.
class FormTest : public ::testing::Test {
 protected:
  Surface desktop_ = solid(200, 150, Color{0x10, 0x20, 0x30});
  platform::DisplayScope display_{platform::make_headless_display(desktop_)};
  host::TForm form_{nullptr};

  // Takes a new snapshot on each call, so it shows the screen as it is at that moment.
  static Color screen(int x, int y) { return platform::current_display().snapshot().pixel(x, y); }
  Color desktop(int x, int y) const { return desktop_.pixel(x, y); }
};

TEST_F(FormTest, HandleMakesTheWindowOnFirstUseAtTheFormsBounds) {
  form_.SetBounds(10, 20, 50, 40);
  // Setting bounds alone does not make a window.
  EXPECT_FALSE(form_.HandleAllocated());
  const platform::HWND window = form_.Handle();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(form_.Handle(), window);
  EXPECT_EQ(platform::current_display().window_bounds(window), (Rect{10, 20, 50, 40}));
  EXPECT_FALSE(form_.Visible());
}

TEST_F(FormTest, TheHeadlessDisplayHasNoOtherProgramsWindowToAdopt) {
  form_.SetBounds(10, 20, 50, 40);
  // A refused adoption leaves the form without a window and with its own bounds.
  EXPECT_FALSE(form_.AdoptWindow(0x400001));
  EXPECT_FALSE(form_.HandleAllocated());
  EXPECT_EQ(form_.Width(), 50);
  form_.Handle();
  EXPECT_FALSE(form_.AdoptWindow(0x400001));  // a form with a window of its own keeps it
}

// A display with one window of another program's, id 7, which that program moves and paints
// behind the form's back.
class DisplayWithOtherProgram final : public platform::Display {
 public:
  explicit DisplayWithOtherProgram(Surface desktop)
      : screen_(platform::make_headless_display(std::move(desktop))),
        other_(screen_->create_window(Rect{20, 30, 40, 20})) {
    screen_->set_window_content(other_, solid(40, 20, blue));
  }
  void program_moves_it(Rect bounds) { screen_->move_window(other_, bounds); }

  int width() const override { return screen_->width(); }
  int height() const override { return screen_->height(); }
  void read(int x, int y, Surface& target) const override { screen_->read(x, y, target); }
  void write(int x, int y, const Surface& source) override { screen_->write(x, y, source); }
  platform::HWND create_window(Rect bounds) override { return screen_->create_window(bounds); }
  void destroy_window(platform::HWND window) override {
    // The other program's window is not the form's to destroy, so the request is ignored.
    if (window != other_) screen_->destroy_window(window);
  }
  void show_window(platform::HWND window, bool visible) override {
    screen_->show_window(window, visible);
  }
  void move_window(platform::HWND window, Rect bounds) override {
    screen_->move_window(window, bounds);
  }
  void set_window_content(platform::HWND window, const Surface& content) override {
    // Also ignored, so the blue content set in the constructor stays whatever a form tries to
    // paint.
    if (window != other_) screen_->set_window_content(window, content);
  }
  bool window_visible(platform::HWND window) const override {
    return screen_->window_visible(window);
  }
  Rect window_bounds(platform::HWND window) const override {
    return screen_->window_bounds(window);
  }
  platform::HWND adopt_window(std::uint64_t native_id) override {
    return native_id == 7 ? other_ : nullptr;
  }

 private:
  // Must stay declared before other_, whose initialiser creates the window through it. Members are
  // initialised in the order of declaration.
  std::unique_ptr<platform::Display> screen_;
  platform::HWND other_;
};

TEST(AdoptedFormTest, TheRectangleIsTheWindowsAsItsDisplayGivesItAtEachRead) {
  auto owned = std::make_unique<DisplayWithOtherProgram>(solid(200, 150, black));
  // Keeps access to the display after the scope takes ownership. Moving the unique_ptr does not
  // move the object.
  DisplayWithOtherProgram& display = *owned;
  platform::DisplayScope scope(std::move(owned));
  host::TForm form(nullptr);
  int painted = 0;
  form.SetPainter([&](int width, int height) {
    ++painted;
    return solid(width, height, red);
  });
  ASSERT_TRUE(form.AdoptWindow(7));
  // Asks all four getters afresh on each call, so a rectangle cached by the form would show up as
  // a mismatch.
  const auto bounds = [&] { return Rect{form.Left(), form.Top(), form.Width(), form.Height()}; };
  EXPECT_EQ(bounds(), (Rect{20, 30, 40, 20}));

  display.program_moves_it(Rect{50, 60, 70, 30});
  EXPECT_EQ(bounds(), (Rect{50, 60, 70, 30})) << "read again, not kept from the adoption";
  form.SetLeft(5);  // moves the window, keeping the size its program gave it
  EXPECT_EQ(bounds(), (Rect{5, 60, 70, 30}));

  form.Show();
  EXPECT_TRUE(form.Visible());
  // The window is now at 5, 60, so this pixel is 5 across and 10 down inside it, within the 40 by
  // 20 blue content.
  EXPECT_EQ(platform::current_display().snapshot().pixel(10, 70), blue)
      << "the program's own picture, not the form's";
  EXPECT_EQ(painted, 0) << "the form paints nothing on an adopted window";
  form.Hide();
  EXPECT_FALSE(form.Visible());
}

TEST_F(FormTest, GeometryChangesMoveTheWindow) {
  const platform::HWND window = form_.Handle();
  form_.SetLeft(5);
  form_.SetTop(6);
  form_.SetWidth(70);
  form_.SetHeight(30);
  EXPECT_EQ(platform::current_display().window_bounds(window), (Rect{5, 6, 70, 30}));
  // A negative width is clamped to 0.
  form_.SetWidth(-3);
  EXPECT_EQ(form_.Width(), 0);
}

TEST_F(FormTest, ShowPutsThePictureOnTheScreenAndHideUncoversIt) {
  form_.SetBounds(10, 10, 20, 10);
  form_.SetPicture(solid(20, 10, red));
  form_.Show();
  EXPECT_TRUE(form_.Visible());
  EXPECT_EQ(screen(10, 10), red);
  // The form covers columns 10 to 29 and rows 10 to 19. This is its last pixel, and column 30 is
  // the first one outside.
  EXPECT_EQ(screen(29, 19), red);
  EXPECT_EQ(screen(30, 10), desktop(30, 10));
  form_.Hide();
  EXPECT_FALSE(form_.Visible());
  EXPECT_EQ(screen(10, 10), desktop(10, 10));
}

TEST_F(FormTest, APictureOfAnotherSizeIsClippedOntoBlack) {
  form_.SetBounds(10, 10, 20, 10);
  // The picture is 10 wide and 30 high on a form of 20 by 10. Columns 10 to 19 are blue, columns
  // 20 to 29 stay black, and the rows below 19 are cut off.
  form_.SetPicture(solid(10, 30, blue));
  form_.Show();
  EXPECT_EQ(screen(19, 19), blue);
  EXPECT_EQ(screen(20, 10), black);
  EXPECT_EQ(screen(29, 19), black);
  EXPECT_EQ(screen(19, 20), desktop(19, 20));
}

TEST_F(FormTest, ThePainterIsAskedAtTheFormsSizeAgainWhenAVisibleFormIsResized) {
  std::vector<std::pair<int, int>> asked;
  form_.SetBounds(0, 0, 8, 6);
  form_.SetPainter([&](int w, int h) {
    asked.emplace_back(w, h);
    return solid(w, h, red);
  });
  EXPECT_TRUE(asked.empty());  // nothing is painted before the form is shown
  form_.Show();
  form_.SetWidth(12);
  // Exactly two requests: one at 8 by 6 when shown, one at 12 by 6 after the resize.
  EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{8, 6}, {12, 6}}));
  // Column 11 exists only at the new width, so the second picture did reach the screen.
  EXPECT_EQ(screen(11, 5), red);
}

TEST_F(FormTest, DestroyingTheFormDestroysItsWindow) {
  platform::HWND window = nullptr;
  {
    host::TForm form(nullptr);
    form.SetBounds(0, 0, 30, 30);
    form.SetPicture(solid(30, 30, red));
    form.Show();
    // Keeps the handle so that the display can be asked about it once the form is gone.
    window = form.Handle();
    EXPECT_EQ(screen(0, 0), red);
  }
  // A destroyed window's handle may still be queried: it answers as hidden, with an empty
  // rectangle.
  EXPECT_FALSE(platform::current_display().window_visible(window));
  EXPECT_EQ(platform::current_display().window_bounds(window), Rect{});
  EXPECT_EQ(screen(0, 0), desktop(0, 0));
}

TEST_F(FormTest, AWindowOfADisplayNoLongerCurrentIsLeftAlone) {
  // The form gets its window on the fixture's display, before another one becomes current.
  form_.SetBounds(0, 0, 30, 30);
  form_.Show();
  platform::DisplayScope other(platform::make_headless_display(100, 100));
  EXPECT_FALSE(form_.Visible());
  form_.SetWidth(40);  // must not reach the other display
  form_.Hide();
  // The form still keeps its own geometry, even though its window is out of reach.
  EXPECT_EQ(form_.Width(), 40);
}

}  // namespace
