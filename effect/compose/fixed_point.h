// The fixed point of the vector kernels (avx2.cpp proves it; avx512.cpp uses the same): each
// coordinate is one fused multiply-add placed where doubles are the integers, so the low 32 bits
// of the result hold F, the coordinate in 16.16 fixed point offset by C. What the kernels share:
// the constants of one frame, the row terms, and the pixel-by-pixel placing of a group that is
// not wholly clear of ties and inside.
#pragma once

#include <climits>
#include <cmath>
#include <cstdint>

#include "effect/Bitmap24.h"
#include "effect/compose/frame_walk.h"
#include "effect/compose/plan.h"

namespace effect::compose {

inline constexpr std::int64_t one_fixed = 65536;  // 2^16: one in the fixed point
inline constexpr double fixed_unit = one_fixed;
inline constexpr double fixed_base = 0x1.8p52;       // 1.5 × 2^52: F = f − fixed_base
inline constexpr std::int64_t widest_words = 32767;  // rows and stride fit a signed 16-bit word

// Whether the fixed point serves this plan and output: the fused bounds hold, and offsets and
// coordinates fit their words.
inline bool fixed_point_serves(const FramePlan& plan, const Bitmap24& output) {
  return plan.fused_decide && output.size_bytes() <= INT_MAX &&
         output.stride() <= static_cast<std::size_t>(widest_words) &&
         output.height() <= widest_words;
}

// The offsets that make F's low 16 bits tell ties apart (M in avx2.cpp), for a bound E below
// 2^-18.
inline std::int64_t tie_margin(double error) {
  return static_cast<std::int64_t>(std::floor(error * fixed_unit)) + 2;
}

// 1.5·2^52 + C for X and for Y, and the largest low 16 bits of F clear of ties, 2^16 − 2M.
struct FixedTerms {
  double base_x, base_y;
  std::int64_t limit_x, limit_y;
};

inline FixedTerms fixed_terms(const FramePlan& plan) {
  const std::int64_t margin_x = tie_margin(plan.fused_error_x);
  const std::int64_t margin_y = tie_margin(plan.fused_error_y);
  const auto base = [](std::int64_t centre, std::int64_t margin) {
    return fixed_base + static_cast<double>((centre - 1) * one_fixed + one_fixed / 2 - margin);
  };
  return FixedTerms{base(plan.cx, margin_x), base(plan.cy, margin_y), one_fixed - 2 * margin_x,
                    one_fixed - 2 * margin_y};
}

// One row's state: its terms and its source pixels.
struct FixedRow {
  const std::uint8_t* source;  // the row's first pixel
  double ry;
  double dy;
  double start_x;  // G of X and of Y
  double start_y;
  // Groups starting at x ≤ group_end may read all the source bytes they load.
  std::int64_t group_end;
};

// fl(fl(ry × c)·2^16 + 1.5·2^52 + C) and the same of dy: the scaling is exact, each sum rounds
// once (no contraction in this library).
inline FixedRow fixed_row(const FramePlan& plan, const FixedTerms& terms, const FrameRow& row,
                          std::int64_t group_end) {
  return FixedRow{row.source,
                  row.ry,
                  row.dy,
                  row.ry * plan.c * fixed_unit + terms.base_x,
                  row.dy * plan.c * fixed_unit + terms.base_y,
                  group_end};
}

// F of one coordinate, and whether its low bits keep it clear of ties.
inline std::int64_t fixed_of(double f) {
  return static_cast<std::int64_t>(f - fixed_base);
}

inline bool clear_of_ties(std::int64_t fixed, std::int64_t limit) {
  return (fixed & 0xFFFF) <= limit;
}

// A group that is not wholly clear of ties and inside: pixels clear of ties take X and Y from
// their fixed point and are stored where they fall inside, the others are worked out exactly.
template <std::size_t Lanes>
void place_group_by_pixel(Bitmap24& output, const FramePlan& plan, const FixedTerms& terms,
                          const FixedRow& row, std::int64_t x, const std::uint8_t* pixels,
                          const double (&fx)[Lanes], const double (&fy)[Lanes]) {
  for (std::size_t lane = 0; lane < Lanes; ++lane) {
    const std::uint32_t pixel = load_pixel(pixels + 3 * lane);
    const std::int64_t fixed_x = fixed_of(fx[lane]);
    const std::int64_t fixed_y = fixed_of(fy[lane]);
    if (clear_of_ties(fixed_x, terms.limit_x) && clear_of_ties(fixed_y, terms.limit_y)) {
      place_clipped(output, (fixed_x >> 16) + 1, (fixed_y >> 16) + 1, pixel);
    } else {
      place_exact(output, plan, x + static_cast<std::int64_t>(lane) - plan.hw, row.ry, row.dy,
                  pixel);
    }
  }
}

// Pixels x … end one by one.
inline void place_pixels(Bitmap24& output, const FramePlan& plan, const FixedRow& row,
                         std::int64_t x, std::int64_t end) {
  for (; x <= end; ++x) {
    place_pixel(output, plan, x - plan.hw, row.ry, row.dy, load_pixel(row.source + 3 * (x - 1)));
  }
}

}  // namespace effect::compose
