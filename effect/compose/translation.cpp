// Frames that are not turned at all (t = ±0, c = 1): each frame row is only shifted, so its
// stores in order leave the row copied in one piece with its last pixel once more to the right.

#include <algorithm>
#include <cstring>

#include "effect/compose/kernels.h"

namespace effect::compose {

bool translation_covers(const FramePlan& plan, std::int64_t width, std::int64_t height) {
  if (!plan.translation || plan.rows < 1 || plan.columns < 1) return false;
  // Columns first … first + columns and rows cy − hq … cy − hq + rows − 1 receive stores.
  const std::int64_t first = plan.cx - plan.hw;
  const std::int64_t top = plan.cy - plan.hq;
  return first <= 0 && first + plan.columns >= width - 1 && top <= 0 &&
         top + plan.rows - 1 >= height - 1;
}

void place_translated(Bitmap24& output, const Bitmap24& frame, const FramePlan& plan) {
  // Pixel x (from 1) goes to columns first + x − 1 and first + x; each later pixel covers the
  // copy of the one before, so only the last pixel's copy, at first + columns, remains.
  const std::int64_t first = plan.cx - plan.hw;
  const std::int64_t width = output.width();
  const std::int64_t begin = std::max<std::int64_t>(first, 0);
  const std::int64_t end = std::min<std::int64_t>(first + plan.columns, width);  // past the copy
  const std::int64_t last_copy = first + plan.columns;
  for (std::int64_t y = 1; y <= plan.rows; ++y) {
    const std::int64_t row = y - plan.hq + plan.cy - 1;
    if (row < 0 || row >= output.height()) continue;
    const std::uint8_t* source = frame.row(static_cast<int>(y - 1));
    std::uint8_t* target = output.row(static_cast<int>(row));
    if (begin < end) {
      std::memcpy(target + 3 * begin, source + 3 * (begin - first),
                  static_cast<std::size_t>(3 * (end - begin)));
    }
    if (last_copy >= 0 && last_copy < width) {
      std::memcpy(target + 3 * last_copy, source + 3 * (plan.columns - 1), 3);
    }
  }
}

}  // namespace effect::compose
