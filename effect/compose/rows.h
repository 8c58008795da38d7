// How the compose kernels walk a frame: each row over only the columns whose stores can land
// inside the output (plan.cpp works them out), so that the parts of a large frame
// that turn out of the output cost nothing; and for frames whose rows are long enough that one
// row's stores fill the cache, in blocks of rows walked in column tiles, so that the stores of
// neighbouring rows to the same output lines come close in time.
//
// Why the tiles give the same bytes. Only stores to the same output pixel can tell two orders
// apart, and within a row the order is kept. Tile j of row k of a block covers the columns
// [j·T − S·k + 1, (j + 1)·T − S·k]: later rows' tiles lie further left. So when a pixel (a, x) of
// an earlier row a is placed after a pixel (b, x') of a later row b of its block (its tile comes
// later), x ≥ x' + S (b − a) + 1 ≥ x' + S + 1 = x' + 4.
//
// Two pixels whose pairs of stores meet land on the same output row and on columns at most 1
// apart. Each rounded coordinate lies within 1/2 of the computed one, and every computed or
// extended coordinate within 1.25 E < 1/6 of r·R·(x − hw, y − hq), where R is a rotation (with
// cosine c / r and sine t·c / r) and r² = c² (1 + t²): the row term ry is off (hq − y)·t by its
// rounding alone, which adds at most E / 4 to the error E of plan.cpp. So the two
// exact turned places lie at most 2 + 1/3 apart across and 1 + 1/3 down, less than 2.7 apart,
// and the two frame pixels less than 2.7 / r ≤ 3 apart for r ≥ 0.9: never 4 columns. The plan
// allows tiles only where doubles decide (E < 1/8) and r ≥ 0.9.
#pragma once

#include <algorithm>
#include <cstdint>

#include "effect/Bitmap24.h"
#include "effect/compose/plan.h"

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

inline constexpr std::int64_t tile_block_rows = 8;
inline constexpr std::int64_t tile_skew = 3;

// Calls place_span(row, first, last) for runs of columns [first, last] of every frame row, in an
// order that gives the same bytes as all rows one after the other, left to right.
template <typename PlaceSpan>
void for_each_span(const FramePlan& plan, const Bitmap24& frame, PlaceSpan&& place_span) {
  if (!(plan.tiles_allowed && plan.doubles_decide && plan.tile_columns > 0)) {
    for (std::int64_t y = 1; y <= plan.rows; ++y) {
      const FrameRow row = frame_row(plan, frame, y);
      if (row.touching.first <= row.touching.last) {
        place_span(row, row.touching.first, row.touching.last);
      }
    }
    return;
  }
  const std::int64_t tile_columns = plan.tile_columns;
  FrameRow block[tile_block_rows];
  for (std::int64_t top = 1; top <= plan.rows; top += tile_block_rows) {
    const std::int64_t count = std::min(tile_block_rows, plan.rows - top + 1);
    // The block's columns shifted by S·k in row k, where every tile is [j·T + 1, (j + 1)·T].
    std::int64_t first = plan.columns + tile_skew * count;
    std::int64_t last = 0;
    for (std::int64_t k = 0; k < count; ++k) {
      block[k] = frame_row(plan, frame, top + k);
      if (block[k].touching.first > block[k].touching.last) continue;
      first = std::min(first, block[k].touching.first + tile_skew * k);
      last = std::max(last, block[k].touching.last + tile_skew * k);
    }
    for (std::int64_t tile = (first - 1) / tile_columns; tile * tile_columns < last; ++tile) {
      for (std::int64_t k = 0; k < count; ++k) {
        const FrameRow& row = block[k];
        const std::int64_t from =
            std::max(row.touching.first, tile * tile_columns + 1 - tile_skew * k);
        const std::int64_t to =
            std::min(row.touching.last, (tile + 1) * tile_columns - tile_skew * k);
        if (from <= to) place_span(row, from, to);
      }
    }
  }
}

}  // namespace effect::compose
