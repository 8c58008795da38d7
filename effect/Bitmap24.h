// Bitmap24: the effects' pixel buffer, a 24-bit picture in the shared layout (rows top first,
// blue-green-red, rows padded to four bytes; see platform/surface.h). Plain memory: it knows no
// device context or bitmap, so the compose kernels and the raster codec use it without any
// screen. Its transfers to and from a DIB section are in effect/section_transfer.h.
#pragma once

#include "platform/surface.h"

namespace effect {

using Bitmap24 = platform::Surface;

}  // namespace effect
