// What of a window's content still fits after the window shrinks: both displays keep a window's
// content no larger than its bounds.
#pragma once

#include "platform/surface.h"

namespace platform::layer {

// The top-left part of `content` that fits `width` × `height`.
Surface cropped(const Surface& content, int width, int height);

}  // namespace platform::layer
