// Screen coverage: which pixels of a block painted on the screen are a picture's own. Most
// screens need not know: a paint there replaces what the screen showed, and the painter put back
// the pixels it read from the screen around its picture. A screen that cannot be read (the X
// display on rootless Xwayland, where the root shows nothing of the other programs' windows)
// gives the painter nothing to put back: it shows the painted block only where the painter says
// its picture is, and lets what lies under it show through everywhere else.
//
// The painter asks whether the screen wants coverage, and when it does, names the marks of the
// next block it paints there before it paints it and clears them right after: every paint
// without marks, or of another rectangle than theirs, shows nothing of itself on such a screen.
//
// Internal to the libraries; not installed.
#pragma once

#include "platform/api.h"
#include "platform/surface.h"

namespace platform {

// Whether the current screen shows a painted block only where its picture is.
TWIRLIX_PLATFORM_API bool screen_wants_coverage();

// `marks` is the block's size: a pixel that is not all zero bytes is the picture's. The block is
// painted with its top left at (left, top) of the screen. An empty `marks` clears them.
TWIRLIX_PLATFORM_API void set_screen_coverage(int left, int top, const Surface& marks);

}  // namespace platform
