// The built-in sample desktop: a classic teal desktop with three icons and their labels at the
// top left and a taskbar with a start button and a clock along the bottom, drawn by our own code
// at any size, the same on every machine.
#pragma once

#include "platform/surface.h"

namespace tools::twirlix {

// Below this on either side the desktop is plain teal.
constexpr int kMinSampleScreenSide = 16;

platform::Surface draw_sample_desktop(int width, int height);

}  // namespace tools::twirlix
