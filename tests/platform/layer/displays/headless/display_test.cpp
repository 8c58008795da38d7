// The headless display: windows in z-order over the desktop, what showing, hiding and moving
// repaint, paint put on the screen that stays until then, ShowWindow, and the current display.
#include <vector>

#include "tests/platform/layer/test_support.h"

namespace platform::layer_test {
namespace {

Surface solid(int width, int height, Color color) {
  Surface s(width, height);
  s.fill(color);
  return s;
}

constexpr Color red{0, 0, 0xFF};
constexpr Color green{0, 0xFF, 0};

// A 10 × 8 screen of desktop_color.
class HeadlessDisplayTest : public LayerTest {
 protected:
  HeadlessDisplayTest() : LayerTest(10, 8) {}

  HWND window(Rect bounds, Color color) {
    const HWND w = display().create_window(bounds);
    display().set_window_content(w, solid(bounds.width, bounds.height, color));
    return w;
  }
  // The colour that every screen pixel inside `area` should show, or the desktop outside it.
  void expect_screen(std::initializer_list<std::pair<Rect, Color>> areas_bottom_up) {
    const Surface shown = display().snapshot();
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) {
        Color expected = desktop_color;
        for (const auto& [r, color] : areas_bottom_up)
          if (x >= r.left && x < r.left + r.width && y >= r.top && y < r.top + r.height)
            expected = color;
        EXPECT_EQ(shown.pixel(x, y), expected) << x << "," << y;
      }
  }
};

TEST_F(HeadlessDisplayTest, ANewWindowIsHiddenAndTheLastShownIsOnTop) {
  const Rect a_bounds{1, 1, 5, 4}, b_bounds{3, 2, 5, 5};
  const HWND a = window(a_bounds, red);
  const HWND b = window(b_bounds, green);
  EXPECT_FALSE(display().window_visible(a));
  expect_screen({});

  display().show_window(a, true);
  display().show_window(b, true);
  expect_screen({{a_bounds, red}, {b_bounds, green}});
  display().show_window(a, true);
  expect_screen({{b_bounds, green}, {a_bounds, red}});
  display().destroy_window(a);
  display().destroy_window(b);
}

TEST_F(HeadlessDisplayTest, HidingAndMovingRepaintWhatWasUncovered) {
  const Rect a_bounds{1, 1, 5, 4}, b_bounds{3, 2, 5, 5};
  const HWND a = window(a_bounds, red);
  const HWND b = window(b_bounds, green);
  display().show_window(a, true);
  display().show_window(b, true);

  display().show_window(b, false);
  expect_screen({{a_bounds, red}});
  display().show_window(b, true);
  const Rect moved{6, 0, 5, 5};  // partly beyond the right edge
  display().move_window(b, moved);
  expect_screen({{a_bounds, red}, {moved, green}});
  EXPECT_EQ(display().window_bounds(b), moved);
  display().destroy_window(b);
  expect_screen({{a_bounds, red}});
  display().destroy_window(a);
  expect_screen({});
}

TEST_F(HeadlessDisplayTest, ContentIsKeptAtTheWindowsSizeAndBlackWhereItIsMissing) {
  const HWND w = display().create_window({2, 2, 4, 3});
  display().set_window_content(w, solid(6, 1, red));  // wider, but only one row
  display().show_window(w, true);
  expect_screen({{{2, 2, 4, 3}, Color{}}, {{2, 2, 4, 1}, red}});

  display().move_window(w, {2, 2, 2, 3});  // narrower: the cut-off part is gone
  display().move_window(w, {2, 2, 4, 3});
  expect_screen({{{2, 2, 4, 3}, Color{}}, {{2, 2, 2, 1}, red}});
  display().destroy_window(w);
}

TEST_F(HeadlessDisplayTest, PaintOnTheScreenStaysUntilItsAreaIsRepainted) {
  const HWND far = window({7, 5, 2, 2}, red);
  const HWND under = window({0, 0, 4, 4}, green);
  display().show_window(under, true);
  display().write(1, 1, solid(2, 2, red));

  display().show_window(far, true);  // elsewhere: the paint stays
  expect_screen({{{0, 0, 4, 4}, green}, {{1, 1, 2, 2}, red}, {{7, 5, 2, 2}, red}});
  display().show_window(under, false);  // its area is recomposed from the desktop
  expect_screen({{{7, 5, 2, 2}, red}});
  display().destroy_window(far);
  display().destroy_window(under);
}

TEST_F(HeadlessDisplayTest, ShowWindowHidesAndShowsAndTellsWhetherItWasVisible) {
  const Rect bounds{2, 2, 3, 3};
  const HWND w = window(bounds, red);
  EXPECT_EQ(ShowWindow(w, sw_show), bool_false);
  expect_screen({{bounds, red}});
  EXPECT_NE(ShowWindow(w, sw_hide), bool_false);
  expect_screen({});
  EXPECT_EQ(ShowWindow(w, sw_hide), bool_false);
  EXPECT_EQ(ShowWindow(nullptr, sw_hide), bool_false);
  display().destroy_window(w);
  EXPECT_EQ(ShowWindow(w, sw_show), bool_false) << "no such window any more";
  expect_screen({});
}

TEST_F(HeadlessDisplayTest, APictureBecomesTheDesktop) {
  const Surface picture = pattern_surface(5, 4);
  DisplayScope scope(make_headless_display(picture));
  const HWND w = current_display().create_window({1, 1, 2, 2});
  current_display().show_window(w, true);
  current_display().show_window(w, false);
  EXPECT_EQ(current_display().snapshot(), picture);
}

// A painted desktop is asked for the whole screen once, then only for the parts a window uncovers,
// and shows the same pixels as the picture it paints.
TEST_F(HeadlessDisplayTest, APaintedDesktopIsPaintedWhereItIsRecomposed) {
  const Surface picture = pattern_surface(7, 5);
  std::vector<Rect> asked;
  DisplayScope scope(make_headless_display(7, 5, [&](Surface& patch, int left, int top) {
    asked.push_back(Rect{left, top, patch.width(), patch.height()});
    copy_clipped(patch, 0, 0, patch.width(), patch.height(), picture, left, top);
  }));
  EXPECT_EQ(current_display().snapshot(), picture);
  const HWND w = current_display().create_window({2, 1, 3, 9});
  current_display().set_window_content(w, solid(3, 9, red));
  current_display().show_window(w, true);
  current_display().show_window(w, false);
  EXPECT_EQ(current_display().snapshot(), picture);
  const std::vector<Rect> expected{{0, 0, 7, 5}, {2, 1, 3, 4}, {2, 1, 3, 4}};
  EXPECT_EQ(asked, expected) << "the window's rectangle, clipped to the screen";
  current_display().destroy_window(w);
}

TEST(CurrentDisplayTest, Is1024By768UntilOneIsSetAndEachScopePutsThePreviousBack) {
  DisplayScope none(nullptr);  // as if no display had been made yet
  Display& made = current_display();
  EXPECT_EQ(made.width(), 1024);
  EXPECT_EQ(made.height(), 768);
  EXPECT_NE(made.snapshot().pixel(0, 0), Color{}) << "a plain desktop, not black";
  {
    DisplayScope small(make_headless_display(3, 2));
    EXPECT_EQ(current_display().width(), 3);
  }
  EXPECT_EQ(&current_display(), &made);
}

}  // namespace
}  // namespace platform::layer_test
