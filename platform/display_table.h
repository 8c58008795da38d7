// The displays a program can choose by name, in one table per platform: on Linux our own layer's
// (platform/layer/displays/display_table.cpp: "headless", "x11", and "desktop", which only
// Windows gives), on Windows the real desktop's (platform/windows/display_table.cpp). Every build
// knows every name, so asking for a display it cannot give says why instead of that no display
// has the name. The first display a build can give is its default.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/api.h"
#include "platform/display.h"

namespace platform {

struct DisplayRequest {
  std::string name;  // a display of the table
  // What that display reads, in its own words; empty for its default. "headless": the screen's
  // size as "640x480" (default 1024x768); "x11": the X server, as ":1" or "host:0" (no default:
  // a program passes $DISPLAY, display_options_variable); "desktop": nothing.
  std::string options;
};

// In the order of the table.
TWIRLIX_PLATFORM_API std::vector<std::string_view> display_names();
// Why this build cannot give the display named `name` (not built in, another platform's, or no
// such name); empty when it can.
TWIRLIX_PLATFORM_API std::string display_unavailable(std::string_view name);
// The environment variable whose value a program passes as the options of the display named
// `name` when it is given none ("DISPLAY" for "x11"); empty when the display has none. The
// library itself reads no environment.
TWIRLIX_PLATFORM_API std::string_view display_options_variable(std::string_view name);
// Throws std::invalid_argument for a name not in the table or options the display cannot read,
// and std::runtime_error (X11Error for "x11") when the display cannot be had.
TWIRLIX_PLATFORM_API std::unique_ptr<Display> make_display(const DisplayRequest& request);

}  // namespace platform
