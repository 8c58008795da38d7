// Coverage: which pixels of a composed frame are the turned picture's, for a screen that shows
// only those (platform/screen_coverage.h). It is derived the one way that cannot disagree with
// the composition: a frame of the same size whose every byte is set is placed with the same
// geometry, by the same kernel, over an output whose every byte is clear, so the marks are
// exactly the pixels the placement stores. The composition itself is not touched, and nothing
// here runs unless a screen asks for coverage.
#pragma once

#include <cstdint>

#include "effect/Bitmap24.h"
#include "effect/compose/geometry.h"

namespace effect::compose {

// The marks and the set frame they are made with, kept from one frame to the next.
struct CoverageMarks {
  Bitmap24 marks;  // the output's size; a pixel whose bytes are not all zero is the picture's
  Bitmap24 set_frame;
};

// Makes `coverage.marks` the marks of the frame that compose_frame_into() makes from a
// `frame_width` × `frame_height` frame with `geometry` in an `output_width` × `output_height`
// output. A frame of no width or height marks nothing.
void frame_coverage_into(CoverageMarks& coverage, std::int32_t output_width,
                         std::int32_t output_height, std::int32_t frame_width,
                         std::int32_t frame_height, const FrameGeometry& geometry);

}  // namespace effect::compose
