/*
 * Draws an all-ones frame over a zeroed bitmap through the ordinary placement path, reusing both
 * bitmaps' storage between calls.
 */
#include "effect/compose/coverage.h"

#include <cstring>

#include "effect/compose/frame.h"
#include "effect/compose/kernel.h"
#include "effect/compose/kernels.h"

namespace effect::compose {

void frame_coverage_into(CoverageMarks& coverage, std::int32_t output_width,
                         std::int32_t output_height, std::int32_t frame_width,
                         std::int32_t frame_height, const FrameGeometry& geometry) {
  // Comes before the empty-frame return, so marks from an earlier call do not survive it.
  coverage.marks = Bitmap24(output_width, output_height, coverage.marks.release_storage());
  if (frame_width <= 0 || frame_height <= 0) return;
  if (coverage.set_frame.width() != frame_width || coverage.set_frame.height() != frame_height) {
    // Placement only reads this frame, so its bytes stay 0xFF until the size changes.
    coverage.set_frame =
        Bitmap24::uncleared(frame_width, frame_height, coverage.set_frame.release_storage());
    std::memset(coverage.set_frame.data(), 0xFF, coverage.set_frame.size_bytes());
  }
  // The geometry's w and q must match the set frame's size.
  place_over(chosen_kernel(), coverage.marks, coverage.set_frame, geometry);
}

}  // namespace effect::compose
