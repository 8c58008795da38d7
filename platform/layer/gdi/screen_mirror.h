// The screen mirror: what the screen shows of the last tracked section shown whole on it. A frame
// loop shows the same section at the same place again and again, each time with only part of it
// changed; while the layer knows that the screen still shows the section as it last left it, but
// for the section's damage since and the layer's own later writes over it, the next showing
// sends only that part (Display::write_changed). Anything the layer cannot account for (a window
// shown or moved, another display put in place, the section written untracked) makes the next
// showing send all of it.
//
// Its one record is part of the layer's display state, beside the current display.
#pragma once

#include <cstdint>

#include "platform/layer/gdi/objects.h"
#include "platform/surface.h"

namespace platform::layer {

// Shows the section `number` whole with its top left at (x, y) of the screen, as
// Display::write() would.
void show_section(std::int64_t number, DibSection& section, int x, int y);

// Every other write to the screen through the layer.
void write_screen(int x, int y, const Surface& source);

}  // namespace platform::layer
