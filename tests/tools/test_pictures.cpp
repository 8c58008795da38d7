/*
 * Fills a surface pixel by pixel with colours worked out from x and y, by one formula for a form
 * and another for a desktop. The size is checked first, as the codes must fit in a byte.
 */
#include "test_pictures.h"

#include <cassert>
#include <cstdint>

namespace tools_test {

platform::Surface coded_form(int width, int height) {
  // At x = 63 red is 255 and at y = 47 green is 237. A column 64 would give 259, which the cast
  // turns into 3, the same red as column 0.
  assert(width <= 64 && height <= 48);
  platform::Surface form(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The colour is listed blue, green, red: x = 2, y = 1 gives 27, 7 and 11.
      form.set_pixel(x, y,
                     platform::Color{static_cast<std::uint8_t>((x * 7 + y * 13) & 0xFF),
                                     static_cast<std::uint8_t>(5 * y + 2),
                                     static_cast<std::uint8_t>(4 * x + 3)});
    }
  }
  return form;
}

platform::Surface coded_desktop(int width, int height) {
  assert(width <= 256 && height <= 256);
  platform::Surface desktop(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      desktop.set_pixel(
          x, y, platform::Color{static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(x), 0});
    }
  }
  return desktop;
}

}  // namespace tools_test
