// How the compose kernels walk a frame: row by row, top row first, each row over only the columns
// whose stores can land inside the output (compose_frame_plan.cpp works them out), so that the
// parts of a large frame that turn out of the output cost nothing.
#pragma once

#include <cstdint>

#include "effect/Bitmap24.h"
#include "effect/compose_frame_plan.h"

namespace effect::compose {

// One frame row as the kernels need it.
struct FrameRow {
  const std::uint8_t* source;  // the row's first pixel
  double ry;
  double dy;
  InsideRun inside;    // columns whose stores all land inside
  InsideRun touching;  // columns outside which nothing lands inside
};

inline FrameRow frame_row(const FramePlan& plan, const Bitmap24& frame, std::int64_t y) {
  const double ry = row_term(plan, y);
  const auto dy = static_cast<double>(y - plan.hq);
  return FrameRow{frame.row(static_cast<int>(y - 1)), ry, dy, inside_run(plan, ry, dy),
                  touching_run(plan, ry, dy)};
}

// Calls place_span(row, first, last) for every frame row in order, with the columns
// [first, last] that can place anything (possibly none).
template <typename PlaceSpan>
void for_each_row(const FramePlan& plan, const Bitmap24& frame, PlaceSpan&& place_span) {
  for (std::int64_t y = 1; y <= plan.rows; ++y) {
    const FrameRow row = frame_row(plan, frame, y);
    if (row.touching.first <= row.touching.last) {
      place_span(row, row.touching.first, row.touching.last);
    }
  }
}

}  // namespace effect::compose
