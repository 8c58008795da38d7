// What another program's window shows, read from the window itself, never from the root: on a
// screen that cannot be read (rootless Xwayland) the server still keeps every window's own
// pixels. The window is read through its top-level window (its manager's frame, when it has
// one), so that the frame the screen shows around it comes too.
#pragma once

#include <X11/Xlib.h>

#include "platform/layer/displays/x11/connection.h"
#include "platform/layer/displays/x11/screen_transfer.h"
#include "platform/surface.h"

namespace platform::layer::x11 {

// Reads the part of `window` that lies at `on_screen` (root coordinates) into `target` with that
// part's top left at (x, y). What the window does not cover, or a read the server refuses,
// leaves the target's pixels as they were; false then.
bool read_window_pixels(const X11Connection& connection, ScreenTransfer& transfer, ::Window window,
                        Area on_screen, Surface& target, int x, int y);

}  // namespace platform::layer::x11
