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

TEST(DisplayTable, NamesTheHeadlessDisplayFirstThenTheX11OneAndWindowsDesktop) {
  EXPECT_EQ(display_names(), (std::vector<std::string_view>{"headless", "x11", "desktop"}));
}

// Why a display of the table cannot be made: what its runtime_error says; a display made, or
// one the table does not know, fails the test.
std::string why_not_made(const DisplayRequest& request) {
  try {
    (void)make_display(request);
    ADD_FAILURE() << "made the " << request.name << " display";
  } catch (const std::invalid_argument& error) {
    ADD_FAILURE() << "the table refused " << request.name << ": " << error.what();
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "";
}

TEST(DisplayTable, TheDesktopDisplayIsWindowsAlone) {
  EXPECT_EQ(display_unavailable("desktop"), "only Windows has the desktop display");
  EXPECT_EQ(why_not_made({"desktop", ""}), "only Windows has the desktop display");
}

TEST(DisplayTable, OnlyTheX11DisplayTakesItsOptionsFromTheEnvironment) {
  EXPECT_EQ(display_options_variable("x11"), "DISPLAY");
  EXPECT_EQ(display_options_variable("headless"), "");
  EXPECT_EQ(display_options_variable("wayland"), "");
}

TEST(DisplayTable, TheHeadlessOptionsGiveTheScreensSize) {
  const std::unique_ptr<Display> display = make_display({"headless", "640x48"});
  EXPECT_EQ(display->width(), 640);
  EXPECT_EQ(display->height(), 48);
  const std::unique_ptr<Display> largest = make_display({"headless", "32768x1"});
  EXPECT_EQ(largest->width(), 32768);
}

TEST(DisplayTable, HeadlessOptionsThatAreNoSizeAreRefused) {
  for (const char* options : {"640", "640x", "x480", "0x480", "640x0", "32769x1", "-1x5", "64 x 48",
                              "640x480x2", "0640x480000", "big"}) {
    try {
      (void)make_display({"headless", options});
      ADD_FAILURE() << "made a headless screen of '" << options << "'";
    } catch (const std::invalid_argument& error) {
      EXPECT_EQ(std::string(error.what()),
                "a headless screen is 1 to 32768 pixels a side, given as WIDTHxHEIGHT, not '" +
                    std::string(options) + "'");
    }
  }
}

// What play and the C API ask of any display, answered by one that can do none of it.
TEST(DisplayTable, TheHeadlessDisplaySaysWhatItCannotDo) {
  const std::unique_ptr<Display> display = make_display({"headless", ""});
  EXPECT_TRUE(display->connected());
  EXPECT_FALSE(display->set_desktop(Surface(4, 4)));
  EXPECT_EQ(display->root_window(), 0u);
}

TEST(DisplayTable, TheDefaultIsTheHeadlessScreenOf1024By768) {
  const std::unique_ptr<Display> display = make_default_display();
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(display->width(), 1024);
  EXPECT_EQ(display->height(), 768);
  const std::unique_ptr<Display> headless = make_display({"headless", ""});
  EXPECT_EQ(display->snapshot(), headless->snapshot());
}

TEST(DisplayTable, TheHeadlessDisplayIsAlwaysThere) {
  EXPECT_EQ(display_unavailable("headless"), "");
}

TEST(DisplayTable, AnUnknownNameIsRefusedByName) {
  EXPECT_EQ(display_unavailable("wayland"), "no display is named 'wayland'");
  try {
    (void)make_display({"wayland", ""});
    FAIL() << "made a display nobody has";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), "no display is named 'wayland'");
  }
}

// Built with the X11 display, a server name that cannot be reached fails as the display says;
// built without, the table says why there is none and making one fails with that reason.
TEST(DisplayTable, TheX11DisplayFailsWithItsReason) {
  const std::string why_not = display_unavailable("x11");
  const std::string failure = why_not_made({"x11", ":4095"});
  if (!why_not.empty()) {
    EXPECT_EQ(failure, why_not);
  }
  EXPECT_NE(failure, "");
  // Without options it names no server: a program passes $DISPLAY.
  EXPECT_EQ(why_not_made({"x11", ""}),
            why_not.empty() ? "no X server named, and DISPLAY is not set" : why_not);
}

}  // namespace
}  // namespace platform
