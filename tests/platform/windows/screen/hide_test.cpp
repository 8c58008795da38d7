// Hiding a form's window under Wine with no window manager: the window is gone from the screen
// and what it covered shows again, and the hide returns long before the 2 s that Wine waits for a
// window manager's answer when the window is one the manager would own. The bound below is a
// functional check with a wide margin, not a timing target; the measured times are in the Windows
// notes of the docs.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "platform/display.h"
#include "platform/windows/desktop_display.h"
#include "screen_test.h"

namespace {

// Wine's wait for a window manager is 2 s; a hide that returns within half of it did not wait.
constexpr auto far_below_the_window_manager_wait = std::chrono::milliseconds(1000);

TEST_F(WinScreen, AHideReturnsWithoutWaitingForAWindowManager) {
  const std::unique_ptr<platform::Display> display = platform::windows::make_desktop_display();
  const platform::Rect bounds{40, 50, 61, 37};
  const platform::HWND window = display->create_window(bounds);
  ASSERT_NE(window, nullptr);
  platform::Surface red(bounds.width, bounds.height);
  for (int y = 0; y < red.height(); ++y)
    for (int x = 0; x < red.width(); ++x) red.set_pixel(x, y, platform::Color{0, 0, 255});
  display->set_window_content(window, red);
  const platform::Surface before = [&] {
    platform::Surface screen(bounds.width, bounds.height);
    display->read(bounds.left, bounds.top, screen);
    return screen;
  }();

  for (int showing = 0; showing < 2; ++showing) {
    display->show_window(window, true);
    ASSERT_TRUE(display->window_visible(window));
    const auto started = std::chrono::steady_clock::now();
    display->show_window(window, false);
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_FALSE(display->window_visible(window));
    EXPECT_LT(took, far_below_the_window_manager_wait) << "showing " << showing;
  }
  platform::Surface after(bounds.width, bounds.height);
  display->read(bounds.left, bounds.top, after);
  EXPECT_TRUE(after == before) << "what the window covered shows again";
  display->destroy_window(window);
}

}  // namespace
