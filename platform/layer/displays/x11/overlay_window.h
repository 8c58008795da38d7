// OverlayWindow: a window of ours that shows paint on the screen under a compositing manager.
//
// Such a manager draws the screen from each window's own picture, and a manager that repaints
// the whole screen whenever anything changes (picom's GL backend, with another window animating
// anywhere) paints over whatever was drawn on the root since: a paint there lasts until the next
// repaint, a few milliseconds. A window's picture stays until its owner changes it.
//
// The window is override-redirect, so no window manager frames, moves or stacks it, and its
// input region is empty, so clicks and the pointer go to what lies under it. Its picture is kept
// in a pixmap that is also its background: from the moment it is mapped the server fills it with
// its content, never with garbage or black, and repaints it by itself when it is exposed.
#pragma once

#include <X11/Xlib.h>

#include "platform/layer/displays/x11/connection.h"
#include "platform/layer/displays/x11/screen_transfer.h"
#include "platform/surface.h"

namespace platform::layer::x11 {

class OverlayWindow {
 public:
  // Shows `content` (of the area's size) over every window at `area` of the screen.
  OverlayWindow(const X11Connection& connection, ScreenTransfer& transfer, GC gc, Area area,
                const Surface& content);
  ~OverlayWindow();
  OverlayWindow(const OverlayWindow&) = delete;
  OverlayWindow& operator=(const OverlayWindow&) = delete;

  Area area() const { return area_; }
  // What it shows: the content it was made with and every paint since.
  const Surface& content() const { return content_; }
  // False when the server could not make or map the window: nothing shows through it.
  bool shown() const { return window_ != 0; }

  // Paints the `from` rectangle of `source` at (x, y) of the screen, which lies inside the area,
  // and brings the window back to the top should another have come over it.
  void paint(const Surface& source, Area from, int x, int y);

 private:
  const X11Connection& connection_;
  ScreenTransfer& transfer_;
  GC gc_;
  const Area area_;
  Surface content_;
  ::Pixmap pixmap_ = 0;
  ::Window created_window_ = 0;
  ::Window window_ = 0;  // the window when it was made and mapped
};

}  // namespace platform::layer::x11
