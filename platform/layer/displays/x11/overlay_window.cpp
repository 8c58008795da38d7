/*
 * Keeps painted pixels on the screen in a window laid over one rectangle, while input passes
 * through to what lies beneath. The constructor fills a pixmap and maps a window with it as
 * background; each later paint updates the copy in memory, the pixmap and then the window.
 */
#include "platform/layer/displays/x11/overlay_window.h"

#include <X11/extensions/shape.h>

namespace platform::layer::x11 {

OverlayWindow::OverlayWindow(const X11Connection& connection, ScreenTransfer& transfer, GC gc,
                             Area area, const Surface& content)
    : connection_(connection), transfer_(transfer), gc_(gc), area_(area), content_(content) {
  if (!connection.alive() || area.width <= 0 || area.height <= 0) return;
  ::Display* display = connection.get();
  ErrorTrap trap(connection);
  const auto width = static_cast<unsigned>(area.width);
  const auto height = static_cast<unsigned>(area.height);
  pixmap_ = XCreatePixmap(display, connection.root(), width, height, 24);
  transfer.write(pixmap_, gc, content, Area{0, 0, area.width, area.height}, 0, 0);
  XSetWindowAttributes attributes{};
  // The server fills the window from this when it is mapped, so the content must be in the pixmap
  // first.
  attributes.background_pixmap = pixmap_;
  // Keeps a window manager from framing or placing the window.
  attributes.override_redirect = True;
  created_window_ =
      XCreateWindow(display, connection.root(), area.x, area.y, width, height, 0, CopyFromParent,
                    InputOutput, CopyFromParent, CWBackPixmap | CWOverrideRedirect, &attributes);
  // Cleared on failure, which stops paint(), while created_window_ keeps the id for the
  // destructor.
  window_ = created_window_;
  XStoreName(display, window_, "Twirlix frames");
  // No rectangles: the input region is empty.
  XShapeCombineRectangles(display, window_, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
  XMapRaised(display, window_);
  if (trap.failed()) window_ = 0;  // what was made goes with the object all the same
}

OverlayWindow::~OverlayWindow() {
  if (!connection_.alive()) return;
  ::Display* display = connection_.get();
  // Unknown ids (a window the server could not make) are refused harmlessly.
  ErrorTrap trap(connection_);
  if (created_window_ != 0) XDestroyWindow(display, created_window_);
  if (pixmap_ != 0) XFreePixmap(display, pixmap_);
  trap.failed();
}

void OverlayWindow::paint(const Surface& source, Area from, int x, int y) {
  if (!connection_.alive() || window_ == 0) return;
  // From screen to window coordinates: with the area at (100, 50), a paint at (130, 70) lands at
  // (30, 20).
  const int left = x - area_.x;
  const int top = y - area_.y;
  // The display compares the screen with this copy to tell when a paint shows.
  copy_clipped(content_, left, top, from.width, from.height, source, from.x, from.y);
  transfer_.write(pixmap_, gc_, source, from, left, top);
  ::Display* display = connection_.get();
  XCopyArea(display, pixmap_, window_, gc_, left, top, static_cast<unsigned>(from.width),
            static_cast<unsigned>(from.height), left, top);
  // Another window may have come on top since the last paint.
  XRaiseWindow(display, window_);
  connection_.sync();
}

}  // namespace platform::layer::x11
