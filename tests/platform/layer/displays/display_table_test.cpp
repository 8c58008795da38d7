// The table of displays: the names it offers, the default it gives, and a clear error for a name
// it does not know or a display this build cannot give.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/default_display.h"
#include "platform/layer.h"

namespace platform {
namespace {

TEST(DisplayTable, NamesTheHeadlessDisplayFirstAndTheX11One) {
  EXPECT_EQ(display_names(), (std::vector<std::string_view>{"headless", "x11"}));
}

TEST(DisplayTable, TheDefaultIsTheHeadlessScreenOf1024By768) {
  const std::unique_ptr<Display> display = make_default_display();
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(display->width(), 1024);
  EXPECT_EQ(display->height(), 768);
  const std::unique_ptr<Display> headless = make_display("headless");
  EXPECT_EQ(display->snapshot(), headless->snapshot());
}

TEST(DisplayTable, TheHeadlessDisplayIsAlwaysThere) {
  EXPECT_EQ(display_unavailable("headless"), "");
}

TEST(DisplayTable, AnUnknownNameIsRefusedByName) {
  EXPECT_EQ(display_unavailable("wayland"), "no display is named 'wayland'");
  try {
    (void)make_display("wayland");
    FAIL() << "made a display nobody has";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), "no display is named 'wayland'");
  }
}

// Built with the X11 display, a server name that cannot be reached fails as the display says;
// built without, the table says why there is none and making one fails with that reason.
TEST(DisplayTable, TheX11DisplayFailsWithItsReason) {
  const std::string why_not = display_unavailable("x11");
  try {
    (void)make_display("x11", DisplayRequest{":4095"});
    FAIL() << "made an X11 display with no server";
  } catch (const std::invalid_argument&) {
    FAIL() << "the table does not know x11";
  } catch (const std::runtime_error& error) {
    if (!why_not.empty()) {
      EXPECT_EQ(error.what(), why_not);
    }
    EXPECT_STRNE(error.what(), "");
  }
}

}  // namespace
}  // namespace platform
