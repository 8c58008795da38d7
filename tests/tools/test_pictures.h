// Pictures for the tools tests, in which every pixel tells where it came from: the form's
// colours encode their own column and row (no two pixels alike, no colour shared with the
// desktop), the desktop's encode theirs with red 0. A misplaced, mirrored, turned or
// channel-swapped pixel cannot pass for the right one.
#pragma once

#include "platform/surface.h"

namespace tools_test {

// red 4x + 3, green 5y + 2, blue mixes both: up to 64 × 48.
platform::Surface coded_form(int width, int height);
// red 0, green x, blue y: up to 256 × 256.
platform::Surface coded_desktop(int width, int height);

}  // namespace tools_test
