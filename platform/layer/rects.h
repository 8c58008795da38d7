// Rectangles of the screen and of bitmaps: their overlap and the box around two of them, as the
// layer keeps damage (the part of a picture changed since a copy of it was made elsewhere).
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/display.h"

namespace platform::layer {

inline bool is_empty(const Rect& r) {
  return r.width <= 0 || r.height <= 0;
}

// The box around both; an empty one adds nothing.
inline Rect unite(const Rect& a, const Rect& b) {
  if (is_empty(a)) return is_empty(b) ? Rect{} : b;
  if (is_empty(b)) return a;
  const std::int64_t left = std::min(a.left, b.left);
  const std::int64_t top = std::min(a.top, b.top);
  const std::int64_t right =
      std::max(std::int64_t{a.left} + a.width, std::int64_t{b.left} + b.width);
  const std::int64_t bottom =
      std::max(std::int64_t{a.top} + a.height, std::int64_t{b.top} + b.height);
  return Rect{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
              static_cast<int>(bottom - top)};
}

// The overlap of both; empty when they do not meet. In 64 bits, so no edge can wrap.
inline Rect intersect(const Rect& a, const Rect& b) {
  const std::int64_t left = std::max(a.left, b.left);
  const std::int64_t top = std::max(a.top, b.top);
  const std::int64_t right =
      std::min(std::int64_t{a.left} + a.width, std::int64_t{b.left} + b.width);
  const std::int64_t bottom =
      std::min(std::int64_t{a.top} + a.height, std::int64_t{b.top} + b.height);
  if (right <= left || bottom <= top) return Rect{};
  return Rect{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
              static_cast<int>(bottom - top)};
}

// `r` seen from an origin at (x, y); for rectangles that lie near it, as the overlaps above do.
inline Rect relative_to(const Rect& r, int x, int y) {
  return Rect{static_cast<int>(std::int64_t{r.left} - x), static_cast<int>(std::int64_t{r.top} - y),
              r.width, r.height};
}

}  // namespace platform::layer
