// The portable kernel: each pixel decided in doubles, away from ties, one after the other.

#include "effect/compose_frame_kernels.h"

namespace effect::compose {

void place_frame_portable(Bitmap24& output, const Bitmap24& frame, const FramePlan& plan) {
  for (std::int64_t y = 1; y <= plan.rows; ++y) {
    const double ry = row_term(plan, y);
    const auto dy = static_cast<double>(y - plan.hq);
    const std::uint8_t* source = frame.row(static_cast<int>(y - 1));
    for (std::int64_t x = 1; x <= plan.columns; ++x) {
      place_pixel(output, plan, x - plan.hw, ry, dy, load_pixel(source + 3 * (x - 1)));
    }
  }
}

}  // namespace effect::compose
