// TranslucentWindow: the frames' window on a screen that cannot be read (rootless Xwayland).
//
// There the effect has nothing of the screen to put back around its picture, so the window is of
// depth 32 with the screen's ARGB visual, and the compositor blends it over whatever lies under
// it: a pixel painted as the picture's is opaque, every other pixel has alpha 0, and shows the
// Wayland and X windows under it as they are, even as they change. Like the OverlayWindow it is
// override-redirect with an empty input region, and its picture is kept in a pixmap that is also
// its background, so that it is never shown with garbage in it.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <vector>

#include "platform/layer/displays/x11/connection.h"
#include "platform/layer/displays/x11/screen_transfer.h"
#include "platform/surface.h"

namespace platform::layer::x11 {

class TranslucentWindow {
 public:
  // Shows a clear window at `area` of the screen, holding what `previous` (one that it replaces,
  // or null) shows of its area.
  TranslucentWindow(const X11Connection& connection, Area area, const TranslucentWindow* previous);
  ~TranslucentWindow();
  TranslucentWindow(const TranslucentWindow&) = delete;
  TranslucentWindow& operator=(const TranslucentWindow&) = delete;

  Area area() const { return area_; }
  // False when the server has no ARGB visual, or could not make or map the window.
  bool shown() const { return window_ != 0; }

  // Paints the `from` rectangle of `source` at (x, y) of the screen, inside the area: opaque where
  // `marks` (source's size, or null for none) has a pixel that is not all zero, clear elsewhere.
  // Then brings the window back to the top, should another have come over it.
  void paint(const Surface& source, Area from, int x, int y, const Surface* marks);

  // What it holds at (x, y) of the screen, as 0xAARRGGBB with the colour premultiplied.
  std::uint32_t pixel(int x, int y) const;

 private:
  void put(Area part);

  const X11Connection& connection_;
  const Area area_;
  std::vector<std::uint32_t> content_;  // the area's pixels, rows from the top
  Visual* visual_ = nullptr;
  ::Colormap colormap_ = 0;
  ::Pixmap pixmap_ = 0;
  GC gc_ = nullptr;
  ::Window created_window_ = 0;
  ::Window window_ = 0;  // the window when it was made and mapped
};

// Whether the screen has a depth-32 TrueColor visual, as a translucent window needs.
bool has_argb_visual(::Display* display, int screen);

}  // namespace platform::layer::x11
