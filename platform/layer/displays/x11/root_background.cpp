/*
 * Shows a picture on the root window through a screen-sized pixmap. The constructor fills the
 * pixmap, makes it the root's background, repaints the root and only then names the pixmap in the
 * properties; the destructor deletes the properties before it frees the pixmap. A connection that
 * was dead at construction leaves pixmap_ zero, and the destructor then has nothing to undo.
 */
#include "platform/layer/displays/x11/root_background.h"

#include <X11/Xatom.h>

#include <algorithm>

namespace platform::layer::x11 {
namespace {

// The properties that desktop setters write and compositing managers read.
constexpr const char* root_pixmap_properties[] = {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"};

}  // namespace

RootBackground::RootBackground(const X11Connection& connection, ScreenTransfer& transfer, GC gc,
                               const Surface& picture)
    : connection_(connection) {
  if (!connection.alive()) return;
  ::Display* display = connection.get();
  const int screen = connection.screen();
  const int width = DisplayWidth(display, screen);
  const int height = DisplayHeight(display, screen);
  pixmap_ = XCreatePixmap(display, connection.root(), static_cast<unsigned>(width),
                          static_cast<unsigned>(height), 24);
  XGCValues black{};
  black.foreground = BlackPixel(display, screen);
  GC fill = XCreateGC(display, pixmap_, GCForeground, &black);
  // A new pixmap's contents are undefined, so black goes in first and stays wherever a smaller
  // picture does not reach.
  XFillRectangle(display, pixmap_, fill, 0, 0, static_cast<unsigned>(width),
                 static_cast<unsigned>(height));
  XFreeGC(display, fill);
  // Clipped to both sizes: on a 1920 by 1080 screen, an 800 by 1200 picture is copied as 800 by
  // 1080.
  transfer.write(pixmap_, gc, picture,
                 Area{0, 0, std::min(width, picture.width()), std::min(height, picture.height())},
                 0, 0);
  XSetWindowBackgroundPixmap(display, connection.root(), pixmap_);
  // Setting a background does not change what is already on the screen; clearing the window paints
  // it.
  XClearWindow(display, connection.root());
  name_in_properties(pixmap_);
  connection.sync();
}

RootBackground::~RootBackground() {
  if (pixmap_ == 0 || !connection_.alive()) return;
  ::Display* display = connection_.get();
  // The server keeps painting the background from its own reference to the pixmap.
  for (const char* name : root_pixmap_properties) {
    XDeleteProperty(display, connection_.root(), XInternAtom(display, name, False));
  }
  XFreePixmap(display, pixmap_);
  connection_.sync();
}

void RootBackground::name_in_properties(::Pixmap pixmap) {
  ::Display* display = connection_.get();
  for (const char* name : root_pixmap_properties) {
    XChangeProperty(display, connection_.root(), XInternAtom(display, name, False), XA_PIXMAP, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&pixmap), 1);
  }
}

}  // namespace platform::layer::x11
