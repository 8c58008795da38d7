// Waiting for the server to tell of a window's mapping, where nothing on the screen can be
// watched (rootless Xwayland). A window manager maps a managed window when it has handled the
// request, and a compositor that is shown a window it has not yet taken in may show it wrongly
// (mutter shows an empty frame for as long as the window stays unmapped): a show returns once
// the window is really mapped. The wait is for an event, not a poll of the screen, and bounded.
#pragma once

#include <X11/Xlib.h>

#include <chrono>

#include "platform/layer/displays/x11/connection.h"

namespace platform::layer::x11 {

// Waits until the server reports an event of `type` (MapNotify, ...) for `window`, which must
// have StructureNotifyMask selected, or until `timeout`; false then. Other events stay queued.
bool wait_for_window_event(const X11Connection& connection, ::Window window, int type,
                           std::chrono::milliseconds timeout);

}  // namespace platform::layer::x11
