// The picture the X11 component tests give their forms and desktops: distinct colours per
// channel along both axes, so that a mirror, a turn or a swapped channel shows in any capture.
#pragma once

#include <cstdint>

#include "platform/surface.h"

namespace x11_test {

inline platform::Surface pattern(int width, int height, int seed) {
  platform::Surface s(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      s.set_pixel(x, y,
                  platform::Color{static_cast<std::uint8_t>(x * 5 + seed),
                                  static_cast<std::uint8_t>(y * 11 + seed),
                                  static_cast<std::uint8_t>(x * y + seed)});
  return s;
}

}  // namespace x11_test
