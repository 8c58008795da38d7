/*
 * Compares the display with the held copy one row at a time and widens a bounding rectangle from
 * the rows that differ, copying each such row only after it was compared.
 */
#include "tools/twirlix/life/screen_mirror.h"

#include <algorithm>
#include <cstring>

namespace tools::twirlix {

ScreenMirror::ScreenMirror(const platform::Display& display)
    : display_(display), screen_(display.width(), display.height()), row_(display.width(), 1) {}

std::optional<platform::Rect> ScreenMirror::update() {
  const int width = screen_.width();
  const std::size_t row_bytes = 3 * static_cast<std::size_t>(width);
  int top = -1, bottom = -1, left = width, right = -1;
  for (int y = 0; y < screen_.height(); ++y) {
    display_.read(0, y, row_);
    const std::uint8_t* now = row_.row(0);
    std::uint8_t* held = screen_.row(y);
    if (std::memcmp(held, now, row_bytes) == 0) continue;
    if (top < 0) top = y;
    bottom = y;
    // Only a pixel outside the bounds so far can widen them: with left = 10, a row first differing
    // at 14 is scanned no further than 10.
    int x = 0;
    while (x < left && std::memcmp(held + 3 * x, now + 3 * x, 3) == 0) ++x;
    left = std::min(left, x);
    x = width - 1;
    while (x > right && std::memcmp(held + 3 * x, now + 3 * x, 3) == 0) --x;
    right = std::max(right, x);
    std::memcpy(held, now, row_bytes);
  }
  if (top < 0) return std::nullopt;
  // The bounds are inclusive: left 3 and right 5 make a width of 3.
  return platform::Rect{left, top, right - left + 1, bottom - top + 1};
}

}  // namespace tools::twirlix
