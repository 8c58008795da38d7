// Why an effect played nothing or stored nothing, said when asked. Every place that decides an
// effect will not play (no stored pair yet, another size, the store locked or damaged, the
// capture failed, the window gone, a display mode that changes what plays) calls report_why()
// with one English sentence; nothing is said unless reporting is on.
//
// Reporting is on when the environment holds TWIRLIX_DEBUG=1 at the first report, or after
// set_why_reporting(true); set_why_reporting(false) turns it off whatever the environment says.
// A report goes to standard error as one line "twirlix: <why>", or to the listener when one is
// set (tests and tools), and the last one is kept for last_why(). Safe from any thread.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/api.h"

namespace platform {

using WhyListener = std::function<void(std::string_view why)>;

// Tells why, when reporting is on; costs one atomic load when it is off.
TWIRLIX_PLATFORM_API void report_why(std::string_view why);

TWIRLIX_PLATFORM_API void set_why_reporting(bool on);
TWIRLIX_PLATFORM_API bool why_reporting();

// Replaces standard error as the place reports go (an empty listener restores it); the listener
// hears every report, even while reporting is off, so a test sees what a user would be told.
TWIRLIX_PLATFORM_API void set_why_listener(WhyListener listener);

// The last report made since the start or since clear_last_why(), whether or not it was shown.
TWIRLIX_PLATFORM_API std::string last_why();
TWIRLIX_PLATFORM_API void clear_last_why();

}  // namespace platform
