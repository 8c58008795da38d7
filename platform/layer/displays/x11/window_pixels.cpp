#include "platform/layer/displays/x11/window_pixels.h"

#include <algorithm>

namespace platform::layer::x11 {
namespace {

// The child of the root that holds `window`, or nothing when it is gone.
::Window top_level(const X11Connection& connection, ::Window window) {
  ::Display* display = connection.get();
  for (::Window at = window;;) {
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, at, &root, &parent, &children, &count) == 0) return 0;
    if (children != nullptr) XFree(children);
    if (parent == 0 || parent == connection.root()) return at;
    at = parent;
  }
}

}  // namespace

bool read_window_pixels(const X11Connection& connection, ScreenTransfer& transfer, ::Window window,
                        Area on_screen, Surface& target, int x, int y) {
  if (!connection.alive()) return false;
  ::Display* display = connection.get();
  ErrorTrap trap(connection);
  const ::Window outer = top_level(connection, window);
  XWindowAttributes attributes{};
  if (outer == 0 || XGetWindowAttributes(display, outer, &attributes) == 0 || trap.failed())
    return false;
  // Its inside, in root coordinates (it is a child of the root: its position is the root's).
  const int left = attributes.x + attributes.border_width;
  const int top = attributes.y + attributes.border_width;
  const int from_x = std::max(on_screen.x, left);
  const int from_y = std::max(on_screen.y, top);
  const int to_x = std::min(on_screen.x + on_screen.width, left + attributes.width);
  const int to_y = std::min(on_screen.y + on_screen.height, top + attributes.height);
  if (to_x <= from_x || to_y <= from_y) return false;
  transfer.read(outer, Area{from_x - left, from_y - top, to_x - from_x, to_y - from_y}, target,
                x + from_x - on_screen.x, y + from_y - on_screen.y);
  return !trap.failed();
}

}  // namespace platform::layer::x11
