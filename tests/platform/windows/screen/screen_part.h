// What the screen shows in a rectangle, read the way the effects read it: through the current
// display.
#pragma once

#include "platform/display.h"
#include "platform/surface.h"

inline platform::Surface screen_part(int left, int top, int width, int height) {
  platform::Surface part(width, height);
  platform::current_display().read(left, top, part);
  return part;
}
