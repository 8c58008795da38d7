// The displays of Windows: the real desktop, and the names of our own layer's displays, which
// Linux alone gives, so that asking for one says why there is none here.
#include <memory>
#include <span>
#include <string_view>

#include "platform/display_rows.h"
#include "platform/windows/desktop_display.h"

namespace platform {
namespace {

std::string_view available() {
  return {};
}

std::unique_ptr<Display> make_desktop(const DisplayRequest& /*request*/) {
  return windows::make_desktop_display();
}

std::string_view headless_unavailable() {
  return "Windows draws on the desktop: it has no headless display";
}

std::string_view x11_unavailable() {
  return "this build of Twirlix has no X11 display";
}

constexpr DisplayRow display_table[] = {
    {"desktop", available, make_desktop, ""},
    {"headless", headless_unavailable, nullptr, ""},
    {"x11", x11_unavailable, nullptr, "DISPLAY"},
};

}  // namespace

std::span<const DisplayRow> display_rows() {
  return display_table;
}

}  // namespace platform
