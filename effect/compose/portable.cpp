// The portable kernel: each pixel decided in doubles, away from ties, one after the other, in the
// order of frame_walk.h.

#include "effect/compose/frame_walk.h"
#include "effect/compose/kernels.h"

namespace effect::compose {

void place_frame_portable(Bitmap24& output, const Bitmap24& frame, const FramePlan& plan) {
  const auto place = [&](const FrameRow& row, std::int64_t first, std::int64_t last) {
    for (std::int64_t x = first; x <= last; ++x) {
      place_pixel(output, plan, x - plan.hw, row.ry, row.dy, load_pixel(row.source + 3 * (x - 1)));
    }
  };
  for_each_span(plan, output, frame, place);
}

}  // namespace effect::compose
