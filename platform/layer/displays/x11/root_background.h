// RootBackground: a picture set as the root window's background, where the server paints it
// itself whenever a part of the root is uncovered. It is also named in the root pixmap
// properties that compositing managers read to paint the desktop. Both are taken back when the
// object goes, so no property is left naming a pixmap that no longer exists.
#pragma once

#include <X11/Xlib.h>

#include "platform/layer/displays/x11/connection.h"
#include "platform/layer/displays/x11/screen_transfer.h"
#include "platform/surface.h"

namespace platform::layer::x11 {

class RootBackground {
 public:
  RootBackground(const X11Connection& connection, ScreenTransfer& transfer, GC gc,
                 const Surface& picture);
  ~RootBackground();
  RootBackground(const RootBackground&) = delete;
  RootBackground& operator=(const RootBackground&) = delete;

 private:
  void name_in_properties(::Pixmap pixmap);

  const X11Connection& connection_;
  ::Pixmap pixmap_ = 0;
};

}  // namespace platform::layer::x11
