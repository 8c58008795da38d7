// The AVX2 kernel: four pixels' coordinates at a time in doubles (no fused multiply-add, so the
// error bound of compose_frame_plan.cpp holds lane by lane). When all four are clear of ties and
// land wholly inside the output, their stores go out in order with no further test: each pixel
// and its copy as one four-byte and one two-byte store, or, when the four land side by side in
// one row (looked for only at angles where that is common), the 15 bytes they leave as two
// stores. Any other group is placed pixel by pixel, so the bytes are always those of the
// algorithm's stores in its order.
//
// In the middle of a row, inside the run that compose_frame_plan.cpp finds for it, only ties are
// tested; towards the row's ends every group is also tested against the output's edges.

#include "effect/compose_frame_kernels.h"
#include "effect/compose_frame_rows.h"

#ifdef TWIRLIX_COMPOSE_AVX2

#include <immintrin.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace effect::compose {
namespace {

constexpr int lanes = 4;
constexpr int all_lanes = (1 << lanes) - 1;
// Offsets are formed in doubles as row × stride + column × 3 + a constant. Within these limits
// every term is an integer below 2^53, so each passing lane's offset is exact.
constexpr std::size_t widest_stride = std::size_t{1} << 20;

struct Constants {
  __m256d c, t, limit_x, limit_y, x_low, x_high, y_low, y_high;
  __m256d stride, times_three, offset_base;
  __m256i pair_bytes;  // four 3-byte pixels → four 8-byte "pixel, pixel, 0, 0"
  __m128i three, minus_three;
  __m128i run_right, run_left;
};

__attribute__((target("avx2"))) Constants constants_of(const FramePlan& plan,
                                                       const Bitmap24& output) {
  const auto stride = static_cast<std::int64_t>(output.stride());
  const std::int64_t base = (plan.cy - 1) * stride + 3 * (plan.cx - 1);
  return Constants{
      _mm256_set1_pd(plan.c),
      _mm256_set1_pd(plan.t),
      _mm256_set1_pd(plan.limit_x),
      _mm256_set1_pd(plan.limit_y),
      _mm256_set1_pd(plan.x_low),
      _mm256_set1_pd(plan.x_high),
      _mm256_set1_pd(plan.y_low),
      _mm256_set1_pd(plan.y_high),
      _mm256_set1_pd(static_cast<double>(stride)),
      _mm256_set1_pd(3),
      _mm256_set1_pd(static_cast<double>(base)),
      // Each 128-bit half shuffles its own copy of the 16 source bytes: pixels 0, 1 below and
      // pixels 2, 3 above.
      _mm256_setr_epi8(0, 1, 2, 0, 1, 2, -1, -1, 3, 4, 5, 3, 4, 5, -1, -1,  //
                       6, 7, 8, 6, 7, 8, -1, -1, 9, 10, 11, 9, 10, 11, -1, -1),
      _mm_set1_epi32(3),
      _mm_set1_epi32(-3),
      _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 9, 10, 11, -1),
      _mm_setr_epi8(9, 10, 11, 9, 10, 11, 6, 7, 8, 3, 4, 5, 0, 1, 2, -1),
  };
}

// Fifteen bytes at target, as two overlapping eight-byte stores.
__attribute__((target("avx2"))) inline void store_run(std::uint8_t* target, __m128i bytes) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(target), bytes);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(target + 7), _mm_bsrli_si128(bytes, 7));
}

// Six bytes (a pixel and its copy) at base + offset.
inline void store_pair(std::uint8_t* base, std::int32_t offset, std::uint64_t pair) {
  std::memcpy(base + offset, &pair, 6);
}

// The four pixel pairs in lane order. Lanes are taken out of the registers one by one: going
// through memory instead would stall each narrow load on the wide store before it.
__attribute__((target("avx2"))) inline void store_group(std::uint8_t* base, __m128i offsets,
                                                        __m256i pairs) {
  store_pair(base, _mm_cvtsi128_si32(offsets), _mm256_extract_epi64(pairs, 0));
  store_pair(base, _mm_extract_epi32(offsets, 1), _mm256_extract_epi64(pairs, 1));
  store_pair(base, _mm_extract_epi32(offsets, 2), _mm256_extract_epi64(pairs, 2));
  store_pair(base, _mm_extract_epi32(offsets, 3), _mm256_extract_epi64(pairs, 3));
}

// One row's state: its terms, its source pixels and the group being worked on.
struct Row {
  const std::uint8_t* source;  // the row's first pixel
  double ry;
  double dy;
  // Groups of four starting at x ≤ group_end may read the 16 source bytes they load.
  std::int64_t group_end;
};

// A group that is not wholly clear of ties and inside: lanes clear of ties keep their rounded
// coordinates and are stored where they fall inside, the others are worked out exactly. A group
// clear of ties and wholly outside is passed over.
__attribute__((target("avx2"))) void place_group_by_pixel(Bitmap24& output, const FramePlan& plan,
                                                          const Constants& k, const Row& row,
                                                          std::int64_t x,
                                                          const std::uint8_t* pixels, __m256d rx,
                                                          __m256d rY, int clear) {
  // A store can land inside only for rounded rx within [x_low − 1, x_high + 1] and rY within
  // [y_low, y_high] (rx = x_low − 1 puts only the copy inside, rx = x_high + 1 only the pixel).
  const __m256d one = _mm256_set1_pd(1);
  const __m256d touches =
      _mm256_and_pd(_mm256_and_pd(_mm256_cmp_pd(rx, _mm256_sub_pd(k.x_low, one), _CMP_GE_OQ),
                                  _mm256_cmp_pd(rx, _mm256_add_pd(k.x_high, one), _CMP_LE_OQ)),
                    _mm256_and_pd(_mm256_cmp_pd(rY, k.y_low, _CMP_GE_OQ),
                                  _mm256_cmp_pd(rY, k.y_high, _CMP_LE_OQ)));
  if (clear == all_lanes && _mm256_movemask_pd(touches) == 0) return;
  alignas(32) double columns[lanes];
  alignas(32) double rows[lanes];
  _mm256_store_pd(columns, rx);
  _mm256_store_pd(rows, rY);
  for (int lane = 0; lane < lanes; ++lane) {
    const std::uint32_t pixel = load_pixel(pixels + 3 * lane);
    if (clear >> lane & 1) {
      place_clipped(output, static_cast<std::int64_t>(columns[lane]) + plan.cx,
                    static_cast<std::int64_t>(rows[lane]) + plan.cy, pixel);
    } else {
      place_exact(output, plan, x + lane - plan.hw, row.ry, row.dy, pixel);
    }
  }
}

// Places the groups x, x + 4, … that lie within columns ≤ end, and gives the first column
// left. Unchecked groups must lie in the row's inside run: only ties are tested there.
template <bool Checked, bool Runs>
__attribute__((target("avx2"))) std::int64_t place_groups(Bitmap24& output, const FramePlan& plan,
                                                          const Constants& shared, const Row& row,
                                                          std::int64_t x, std::int64_t end) {
  end = std::min(end, row.group_end + lanes - 1);
  if (x + lanes - 1 > end) return x;
  // A copy whose address never escapes: the stores below, through byte pointers, could otherwise
  // alias the constants and force them to be loaded again after every store.
  const Constants k = shared;
  const __m256d ry4 = _mm256_set1_pd(row.ry);
  const __m256d dy4 = _mm256_set1_pd(row.dy);
  const __m256d sign = _mm256_set1_pd(-0.0);
  const __m256d step = _mm256_set1_pd(lanes);
  const auto first_dx = static_cast<double>(x - plan.hw);
  __m256d dx = _mm256_setr_pd(first_dx, first_dx + 1, first_dx + 2, first_dx + 3);
  std::uint8_t* const base = output.data();
  const std::uint8_t* pixels = row.source + 3 * (x - 1);
  // The next group's source bytes are loaded before this group's stores, so the load never waits
  // for those stores' addresses.
  __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
  for (; x + lanes - 1 <= end; x += lanes, pixels += 3 * lanes, dx = _mm256_add_pd(dx, step)) {
    const __m128i raw = next;
    if (x + 2 * lanes - 1 <= end) {
      next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 3 * lanes));
    }
    const __m256d px = _mm256_mul_pd(_mm256_add_pd(dx, ry4), k.c);
    const __m256d py = _mm256_mul_pd(_mm256_add_pd(_mm256_mul_pd(dx, k.t), dy4), k.c);
    const __m256d rx = _mm256_round_pd(px, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    const __m256d rY = _mm256_round_pd(py, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    const __m256d fx = _mm256_andnot_pd(sign, _mm256_sub_pd(px, rx));
    const __m256d fy = _mm256_andnot_pd(sign, _mm256_sub_pd(py, rY));
    const __m256d clear = _mm256_and_pd(_mm256_cmp_pd(fx, k.limit_x, _CMP_LT_OQ),
                                        _mm256_cmp_pd(fy, k.limit_y, _CMP_LT_OQ));
    __m256d good = clear;
    if constexpr (Checked) {
      good = _mm256_and_pd(good, _mm256_and_pd(_mm256_cmp_pd(rx, k.x_low, _CMP_GE_OQ),
                                               _mm256_cmp_pd(rx, k.x_high, _CMP_LE_OQ)));
      good = _mm256_and_pd(good, _mm256_and_pd(_mm256_cmp_pd(rY, k.y_low, _CMP_GE_OQ),
                                               _mm256_cmp_pd(rY, k.y_high, _CMP_LE_OQ)));
    }
    if (_mm256_movemask_pd(good) != all_lanes) {
      place_group_by_pixel(output, plan, shared, row, x, pixels, rx, rY, _mm256_movemask_pd(clear));
      continue;
    }
    const __m256d offset =
        _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(rY, k.stride), _mm256_mul_pd(rx, k.times_three)),
                      k.offset_base);
    const __m128i offsets = _mm256_cvtpd_epi32(offset);
    const __m128i steps = _mm_sub_epi32(_mm_bsrli_si128(offsets, 4), offsets);
    const int rightwards = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(steps, k.three))) & 7;
    const int leftwards =
        _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(steps, k.minus_three))) & 7;
    // Four pixels side by side in one row cover each other's copies but the last one, so the group
    // leaves 15 bytes: the four pixels and the last once more, to the right of them when the row
    // runs rightwards (p0 p1 p2 p3 p3), to the left when it runs leftwards (p3 p3 p2 p1 p0).
    // Offsets three bytes apart are such neighbours: inside the output a pixel's column is at most
    // W − 2, so a step to another row moves an offset by at least stride − 3 (W − 2) > 3.
    if (Runs && rightwards == 7) {
      store_run(base + _mm_cvtsi128_si32(offsets), _mm_shuffle_epi8(raw, k.run_right));
    } else if (Runs && leftwards == 7) {
      store_run(base + _mm_extract_epi32(offsets, 3), _mm_shuffle_epi8(raw, k.run_left));
    } else {
      store_group(base, offsets,
                  _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(raw), k.pair_bytes));
    }
  }
  return x;
}

// Pixels x … end one by one.
void place_pixels(Bitmap24& output, const FramePlan& plan, const Row& row, std::int64_t x,
                  std::int64_t end) {
  for (; x <= end; ++x) {
    place_pixel(output, plan, x - plan.hw, row.ry, row.dy, load_pixel(row.source + 3 * (x - 1)));
  }
}

// Columns first … last of a frame row: checked groups up to the inside run, unchecked ones within
// it, checked ones after it, and single pixels where no whole group fits.
template <bool Runs>
__attribute__((target("avx2"))) void place_span(Bitmap24& output, const FramePlan& plan,
                                                const Constants& k, const Row& row,
                                                const InsideRun& inside, std::int64_t first,
                                                std::int64_t last) {
  std::int64_t x = first;
  const std::int64_t inside_first = std::max(first, inside.first);
  const std::int64_t inside_last = std::min(last, inside.last);
  if (inside_first <= inside_last) {
    x = place_groups<true, Runs>(output, plan, k, row, x, inside_first - 1);
    place_pixels(output, plan, row, x, inside_first - 1);
    x = place_groups<false, Runs>(output, plan, k, row, std::max(x, inside_first), inside_last);
  }
  x = place_groups<true, Runs>(output, plan, k, row, x, last);
  place_pixels(output, plan, row, x, last);
}

// Four pixels side by side are common only for angles near 0 or π (a sine near 0); elsewhere the
// test for them mostly fails, and fails unpredictably, so it costs more than it saves.
bool runs_likely(const FramePlan& plan) {
  return std::fabs(plan.t * plan.c) < 0.0625;
}

}  // namespace

__attribute__((target("avx2"))) void place_frame_avx2(Bitmap24& output, const Bitmap24& frame,
                                                      const FramePlan& plan) {
  if (!plan.doubles_decide || output.size_bytes() > INT_MAX || output.stride() > widest_stride) {
    place_frame_portable(output, frame, plan);
    return;
  }
  const Constants k = constants_of(plan, output);
  const bool runs = runs_likely(plan);
  const std::uint8_t* const frame_end = frame.data() + frame.size_bytes();
  for_each_span(plan, frame, [&](const FrameRow& frame_row, std::int64_t first, std::int64_t last) {
    const auto readable = static_cast<std::int64_t>(frame_end - frame_row.source);
    // A group at x reads bytes 3 (x − 1) … 3 (x − 1) + 15.
    const std::int64_t group_end = readable >= 16 ? (readable - 16) / 3 + 1 : 0;
    const Row row{frame_row.source, frame_row.ry, frame_row.dy, group_end};
    if (runs) {
      place_span<true>(output, plan, k, row, frame_row.inside, first, last);
    } else {
      place_span<false>(output, plan, k, row, frame_row.inside, first, last);
    }
  });
}

}  // namespace effect::compose

#endif
