// The fast Compose_Frame's working parts, shared by its kernels: the constants of one frame
// (FramePlan), the per-row terms, and the placing of one pixel, either decided in doubles or
// worked out exactly in 80-bit extended reals. Internal to the effect engine and its tests.
//
// Every kernel places the same bytes as the reference (reference.cpp); plan.cpp
// explains why deciding a pixel in doubles is safe.
#pragma once

#include <cmath>
#include <cstdint>

#include "effect/Bitmap24.h"
#include "effect/compose/geometry.h"
#include "effect/compose/pixel.h"

namespace effect::compose {

struct FramePlan {
  // tan and cos of the angle, taken in extended and held as doubles, as the reference does.
  double t = 0;
  double c = 0;
  std::int64_t hw = 0;
  std::int64_t hq = 0;
  // Frame rows and columns that are placed: 0 when w or q is below 1, and never more than the
  // frame's own pixels.
  std::int64_t columns = 0;
  std::int64_t rows = 0;
  std::int64_t cx = 0;
  std::int64_t cy = 0;
  // A pixel whose double coordinates lie further than `limit` from a half-integer rounds in
  // doubles as it does in extended. False when no pixel of the frame can be decided in doubles.
  bool doubles_decide = false;
  double limit_x = 0;
  double limit_y = 0;
  // For kernels that form the coordinates with one fused multiply-add each,
  //   px = dx × c + fl(ry × c) and py = dx × fl(t × c) + fl(dy × c), rounded once:
  // bounds on how far the exact value of each such expression (before that rounding) lies from
  // the extended value, and whether they hold (doubles decide, and both bounds below 2^-18).
  bool fused_decide = false;
  double fused_error_x = 0;
  double fused_error_y = 0;
  // t = ±0 and c = 1 (an angle of ±0): every row is only shifted, X = dx + cx and Y = dy + cy.
  bool translation = false;
  // The kernels may walk blocks of rows in skewed column tiles (frame_walk.h): doubles
  // decide, and the turn keeps distances (its matrix is close to r times a rotation, r ≥ 0.9).
  bool tiles_allowed = false;
  // Columns per tile when the kernels walk the frame in tiles, 0 to walk it row by row.
  std::int64_t tile_columns = 0;
  // Whether the tiled walk asks for the output lines of the tile ahead while it places one
  // (frame_walk.h). No byte depends on it.
  bool prefetch_tiles = false;
  // Rounded coordinates (before cx, cy are added) whose two stores both land inside the output.
  double x_low = 0;
  double x_high = -1;
  double y_low = 0;
  double y_high = -1;
};

// `output` is the background's copy the frame is placed on.
FramePlan make_plan(const Bitmap24& output, const Bitmap24& frame, const FrameGeometry& geometry);

// ry of row y (counted from 1): (hq − y) × t in extended, held as a double.
inline double row_term(const FramePlan& plan, std::int64_t y) {
  return static_cast<double>(static_cast<long double>(plan.hq - y) * plan.t);
}

// The two stores of one pixel at column X − 1 and X of row Y − 1 (X, Y counted from 1), each
// dropped when it falls outside the output.
inline void place_clipped(Bitmap24& output, std::int64_t X, std::int64_t Y, std::uint32_t pixel) {
  if (Y < 1 || Y > output.height()) return;
  std::uint8_t* row = output.row(static_cast<int>(Y - 1));
  if (X >= 1 && X <= output.width()) store_pixel(row + 3 * (X - 1), pixel);
  if (X >= 0 && X < output.width()) store_pixel(row + 3 * X, pixel);
}

// Columns x (from 1) of a row whose two stores all land inside the output: a run
// [first, last], empty when first > last. Only for plans where doubles decide.
struct InsideRun {
  std::int64_t first = 1;
  std::int64_t last = 0;
};
InsideRun inside_run(const FramePlan& plan, double ry, double dy);

// Columns x (from 1) of a row outside which no store lands inside the output, so they may be
// passed over: the whole row unless doubles decide, and possibly empty.
InsideRun touching_run(const FramePlan& plan, double ry, double dy);

// One pixel worked out in extended reals, as the reference does.
void place_exact(Bitmap24& output, const FramePlan& plan, std::int64_t dx, double ry, double dy,
                 std::uint32_t pixel);

// Round to nearest, ties to even, for |v| < 2^51 in the default rounding mode: adding 1.5 × 2^52
// moves v into the binade whose spacing is 1, so the addition itself does the rounding.
inline double round_small(double v) {
  constexpr double shift = 6755399441055744.0;  // 1.5 × 2^52
  return (v + shift) - shift;
}

// One pixel decided in doubles when it is safely away from a tie, otherwise exactly.
inline void place_pixel(Bitmap24& output, const FramePlan& plan, std::int64_t dx, double ry,
                        double dy, std::uint32_t pixel) {
  const double dx_real = static_cast<double>(dx);
  const double px = (dx_real + ry) * plan.c;
  const double py = (dx_real * plan.t + dy) * plan.c;
  const double rx = round_small(px);
  const double ry_rounded = round_small(py);
  if (!(std::fabs(px - rx) < plan.limit_x && std::fabs(py - ry_rounded) < plan.limit_y)) {
    place_exact(output, plan, dx, ry, dy, pixel);
    return;
  }
  const auto X = static_cast<std::int64_t>(rx) + plan.cx;
  const auto Y = static_cast<std::int64_t>(ry_rounded) + plan.cy;
  if (rx >= plan.x_low && rx <= plan.x_high && ry_rounded >= plan.y_low &&
      ry_rounded <= plan.y_high) {
    store_pixel_pair(output.row(static_cast<int>(Y - 1)) + 3 * (X - 1), pixel);
  } else {
    place_clipped(output, X, Y, pixel);
  }
}

}  // namespace effect::compose
