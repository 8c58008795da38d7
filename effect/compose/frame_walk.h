// How the compose kernels walk a frame: each row over only the columns whose stores can land
// inside the output (plan.cpp works them out), so that the parts of a large frame
// that turn out of the output cost nothing; and for frames whose rows are long enough that one
// row's stores fill the cache, in blocks of rows walked in column tiles, so that the stores of
// neighbouring rows to the same output lines come close in time. Each frame row of such a frame
// crosses an output line of its own at nearly every pixel, so the tiled walk also asks the caches
// for the lines of the tile ahead while it places this one (prefetch_stores): the stores would
// otherwise wait for their lines one after another, which is most of the time of those frames
// when the output is not in the cache, or other work on the machine competes for it.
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

// Asks the caches for the output lines that columns [first, last] of a frame row store into,
// before they are placed: where each frame row crosses an output line of its own, the stores
// would otherwise wait for those lines one after another. Prefetches change no byte, so the
// places need only be near: they are followed in doubles, without the kernels' tests. Always
// inlined: GCC takes a function that only prefetches for one without effects, and drops the calls.
[[gnu::always_inline]] inline void prefetch_stores(const FramePlan& plan, Bitmap24& output,
                                                   const FrameRow& row, std::int64_t first,
                                                   std::int64_t last) {
  if (first > last) return;
  const auto dx = static_cast<double>(first - plan.hw);
  double x = (dx + row.ry) * plan.c + static_cast<double>(plan.cx);
  double y = (dx * plan.t + row.dy) * plan.c + static_cast<double>(plan.cy);
  const double step_y = plan.t * plan.c;
  const auto width = static_cast<double>(output.width());
  const auto height = static_cast<double>(output.height());
  for (std::int64_t column = first; column <= last; ++column, x += plan.c, y += step_y) {
    if (x >= 1 && x < width && y >= 1 && y < height + 1) {
      __builtin_prefetch(output.row(static_cast<int>(y) - 1) + 3 * (static_cast<int>(x) - 1), 1);
    }
  }
}

// Part k of `parts` equal parts of a run.
inline InsideRun part(const InsideRun& run, std::int64_t k, std::int64_t parts) {
  const std::int64_t length = std::max<std::int64_t>(0, run.last - run.first + 1);
  return InsideRun{run.first + length * k / parts, run.first + length * (k + 1) / parts - 1};
}

inline constexpr std::int64_t tile_block_rows = 8;
inline constexpr std::int64_t tile_skew = 3;

// One block of frame rows of the tiled walk, and its tiles [first_tile, end_tile).
struct RowBlock {
  FrameRow rows[tile_block_rows];
  std::int64_t count = 0;
  std::int64_t first_tile = 0;
  std::int64_t end_tile = 0;
};

// The block of rows from `top`, none past the frame's last.
inline void load_block(const FramePlan& plan, const Bitmap24& frame, std::int64_t top,
                       RowBlock& block) {
  block.count = std::max<std::int64_t>(0, std::min(tile_block_rows, plan.rows - top + 1));
  // The block's columns shifted by S·k in row k, where every tile is [j·T + 1, (j + 1)·T].
  std::int64_t first = plan.columns + tile_skew * block.count;
  std::int64_t last = 0;
  for (std::int64_t k = 0; k < block.count; ++k) {
    block.rows[k] = frame_row(plan, frame, top + k);
    if (block.rows[k].touching.first > block.rows[k].touching.last) continue;
    first = std::min(first, block.rows[k].touching.first + tile_skew * k);
    last = std::max(last, block.rows[k].touching.last + tile_skew * k);
  }
  block.first_tile = (first - 1) / plan.tile_columns;
  block.end_tile = std::max(block.first_tile, (last + plan.tile_columns - 1) / plan.tile_columns);
}

// The columns of tile `tile` in row k of the block.
inline InsideRun tile_span(const FramePlan& plan, const RowBlock& block, std::int64_t tile,
                           std::int64_t k) {
  const FrameRow& row = block.rows[k];
  return InsideRun{std::max(row.touching.first, tile * plan.tile_columns + 1 - tile_skew * k),
                   std::min(row.touching.last, (tile + 1) * plan.tile_columns - tile_skew * k)};
}

// Calls place_span(row, first, last) for runs of columns [first, last] of every frame row, in an
// order that gives the same bytes as all rows one after the other, left to right.
template <typename PlaceSpan>
void for_each_span(const FramePlan& plan, Bitmap24& output, const Bitmap24& frame,
                   PlaceSpan&& place_span) {
  if (!(plan.tiles_allowed && plan.doubles_decide && plan.tile_columns > 0)) {
    for (std::int64_t y = 1; y <= plan.rows; ++y) {
      const FrameRow row = frame_row(plan, frame, y);
      if (row.touching.first <= row.touching.last) {
        place_span(row, row.touching.first, row.touching.last);
      }
    }
    return;
  }
  RowBlock blocks[2];
  int current = 0;
  load_block(plan, frame, 1, blocks[current]);
  for (std::int64_t top = 1; top <= plan.rows; top += tile_block_rows, current ^= 1) {
    const RowBlock& block = blocks[current];
    RowBlock& next_block = blocks[current ^ 1];
    load_block(plan, frame, top + tile_block_rows, next_block);
    for (std::int64_t tile = block.first_tile; tile < block.end_tile; ++tile) {
      // The last row of the tile after this one (of the next block's first tile after the last
      // one), a part before each row of this one. Measured, that row alone does better than
      // the first, the middle one or the first and last together.
      const bool last_tile = tile + 1 == block.end_tile;
      const RowBlock& ahead = last_tile ? next_block : block;
      const FrameRow& ahead_row = ahead.rows[std::max<std::int64_t>(0, ahead.count - 1)];
      const InsideRun ahead_span =
          ahead.count > 0 && plan.prefetch_tiles
              ? tile_span(plan, ahead, last_tile ? ahead.first_tile : tile + 1, ahead.count - 1)
              : InsideRun{};
      for (std::int64_t k = 0; k < block.count; ++k) {
        const InsideRun ahead_part = part(ahead_span, k, block.count);
        prefetch_stores(plan, output, ahead_row, ahead_part.first, ahead_part.last);
        const InsideRun span = tile_span(plan, block, tile, k);
        if (span.first <= span.last) place_span(block.rows[k], span.first, span.last);
      }
    }
  }
}

}  // namespace effect::compose
