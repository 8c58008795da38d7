// The AVX2 kernel: four pixels at a time, each coordinate formed by one fused multiply-add in
// fixed point and decided by integer tests on its bits. When all four are clear of ties and land
// wholly inside the output, their stores go out in order with no further test: each pixel and
// its copy as one four-byte and one two-byte store, or, when the four land side by side in one
// row (looked for only at angles where that is common), the 15 bytes they leave as two stores.
// Any other group is placed pixel by pixel, so the bytes are always those of the algorithm's
// stores in its order.
//
// In the middle of a row, inside the run that plan.cpp finds for it, only ties are
// tested; towards the row's ends every group is also tested against the output's edges.
//
// Why the fixed point gives the extended rounding. With the plan's fused terms (see
// plan.cpp), a coordinate is f = fma(dx, c·2^16, G) for X, and
// f = fma(dx, fl(t × c)·2^16, G) for Y, where the row term is G = fl(fl(ry × c)·2^16 + 1.5·2^52 +
// C), or fl(fl(dy × c)·2^16 + 1.5·2^52 + C), for an integer C with |C| < 2^48. Scaling by 2^16 is
// exact, and |fl(ry × c)·2^16| and |dx × c·2^16| stay below 2^49 (the plan's K < 2^32), so G and f
// lie within 2^51 of 1.5·2^52, where doubles are the integers: each of the two roundings is off by
// at most 1/2, and F = f − 1.5·2^52 is an integer within 1 + 2^16·E of 2^16·p' + C, with p' the
// extended coordinate and E the plan's fused bound (below 2^-18). The low 32 bits of f's encoding
// are F mod 2^32.
//
// C = (cx − 1)·2^16 + 2^15 − M with M = ⌊2^16·E⌋ + 2 (for Y, cy instead of cx). When the low 16
// bits of F are at most 2^16 − 2M, then with n = ⌊F / 2^16⌋ − (cx − 1), F − C lies within 2^15 − M
// of n·2^16, so 2^16·p' lies within 2^15 − M + 1 + 2^16·E < 2^15 of n·2^16: p' is strictly nearer
// to n than to any other integer, Round(p') = n, and ⌊F / 2^16⌋ = X − 1, the column of the
// pixel's first store (Y − 1, its row, for Y). A pixel that fails the test is worked out exactly.
//
// Inside the output (X − 1 within 0 … W − 2, Y − 1 within 0 … H − 1) F lies in [0, 2^31), and this
// kernel runs only for outputs of fewer than 2^15 rows and a stride below 2^15, so X − 1 and Y − 1
// are the high 16-bit words of F's low 32 bits and the offset (Y − 1)·stride + 3·(X − 1) is one
// multiply-add of 16-bit words. Groups in a row's inside run are inside (its proof covers the
// extended values themselves); other groups test F against the edges in doubles, exactly.

#include "effect/compose/fixed_point.h"
#include "effect/compose/frame_walk.h"
#include "effect/compose/kernels.h"

#ifdef TWIRLIX_COMPOSE_X86_64

#include <immintrin.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace effect::compose {
namespace {

constexpr int lanes = 4;
constexpr int all_lanes = (1 << lanes) - 1;
constexpr double unit = fixed_unit;

struct Constants {
  __m256d scale_x, scale_y;            // c·2^16 and fl(t × c)·2^16
  __m256d x_from, x_to, y_from, y_to;  // inside: from ≤ f < to
  __m256i fraction_limit;    // per 16-bit word of the packed coordinates: 2^16 − 2M or 0xFFFF
  __m256i coordinate_words;  // packed F's → the words X − 1, Y − 1 of two pixels
  __m256i offset_weights;    // 3, stride for each pixel
  __m256i pair_bytes;        // four 3-byte pixels → their four-byte heads, then two-byte tails
  __m128i three, minus_three;
  __m128i run_right, run_left;
  FixedTerms terms;
};

__attribute__((target("avx2,fma"))) Constants constants_of(const FramePlan& plan,
                                                           const Bitmap24& output) {
  const auto stride = static_cast<std::int16_t>(output.stride());
  const FixedTerms terms = fixed_terms(plan);
  const auto limit_x = static_cast<std::int16_t>(terms.limit_x);
  const auto limit_y = static_cast<std::int16_t>(terms.limit_y);
  const std::int16_t any = -1;
  return Constants{
      _mm256_set1_pd(plan.c * unit),
      _mm256_set1_pd(plan.t * plan.c * unit),
      _mm256_set1_pd(fixed_base),
      _mm256_set1_pd(fixed_base + static_cast<double>(output.width() - 1) * unit),
      _mm256_set1_pd(fixed_base),
      _mm256_set1_pd(fixed_base + static_cast<double>(output.height()) * unit),
      // Each 128-bit half holds F of X for two pixels, then F of Y for the same two.
      _mm256_setr_epi16(limit_x, any, limit_x, any, limit_y, any, limit_y, any,  //
                        limit_x, any, limit_x, any, limit_y, any, limit_y, any),
      _mm256_setr_epi8(2, 3, 10, 11, 6, 7, 14, 15, -1, -1, -1, -1, -1, -1, -1, -1,  //
                       2, 3, 10, 11, 6, 7, 14, 15, -1, -1, -1, -1, -1, -1, -1, -1),
      _mm256_setr_epi16(3, stride, 3, stride, 0, 0, 0, 0, 3, stride, 3, stride, 0, 0, 0, 0),
      // Each 128-bit half shuffles its own copy of the 16 source bytes: the heads below, the
      // tails above.
      _mm256_setr_epi8(0, 1, 2, 0, 3, 4, 5, 3, 6, 7, 8, 6, 9, 10, 11, 9,  //
                       1, 2, 4, 5, 7, 8, 10, 11, -1, -1, -1, -1, -1, -1, -1, -1),
      _mm_set1_epi32(3),
      _mm_set1_epi32(-3),
      _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 9, 10, 11, -1),
      _mm_setr_epi8(9, 10, 11, 9, 10, 11, 6, 7, 8, 3, 4, 5, 0, 1, 2, -1),
      terms,
  };
}

// Fifteen bytes at target, as two overlapping eight-byte stores.
__attribute__((target("avx2"))) inline void store_run(std::uint8_t* target, __m128i bytes) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(target), bytes);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(target + 7), _mm_bsrli_si128(bytes, 7));
}

// The four pixel pairs in lane order, at the offsets of two pixels in each half of `offsets`:
// each pair as the pixel's three bytes with its first once more, then its last two. Lanes are
// taken out of the registers: going through memory instead would stall each narrow load on the
// wide store before it.
__attribute__((target("avx2"))) inline void store_group(std::uint8_t* base, __m256i offsets,
                                                        __m256i heads_and_tails) {
  const __m128i heads = _mm256_castsi256_si128(heads_and_tails);
  const auto heads_low = static_cast<std::uint64_t>(_mm_cvtsi128_si64(heads));
  const auto heads_high = static_cast<std::uint64_t>(_mm_extract_epi64(heads, 1));
  const auto tails =
      static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm256_extracti128_si256(heads_and_tails, 1)));
  const auto low = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm256_castsi256_si128(offsets)));
  const auto high =
      static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm256_extracti128_si256(offsets, 1)));
  const auto store = [base](std::uint64_t offset, std::uint64_t head, std::uint64_t tail) {
    const auto head_bytes = static_cast<std::uint32_t>(head);
    const auto tail_bytes = static_cast<std::uint16_t>(tail);
    std::memcpy(base + static_cast<std::uint32_t>(offset), &head_bytes, sizeof head_bytes);
    std::memcpy(base + static_cast<std::uint32_t>(offset) + 4, &tail_bytes, sizeof tail_bytes);
  };
  store(low, heads_low, tails);
  store(low >> 32, heads_low >> 32, tails >> 16);
  store(high, heads_high, tails >> 32);
  store(high >> 32, heads_high >> 32, tails >> 48);
}

// A group's 16 source bytes, in both halves.
__attribute__((target("avx2"))) inline __m256i load_group(const std::uint8_t* from) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
}

// Places the groups x, x + 4, … that lie within columns ≤ end, and gives the first column
// left. Unchecked groups must lie in the row's inside run: only ties are tested there.
template <bool Checked, bool Runs>
__attribute__((target("avx2,fma"))) std::int64_t place_groups(Bitmap24& output,
                                                              const FramePlan& plan,
                                                              const Constants& shared,
                                                              const FixedRow& row, std::int64_t x,
                                                              std::int64_t end) {
  end = std::min(end, row.group_end + lanes - 1);
  if (x + lanes - 1 > end) return x;
  // A copy whose address never escapes: the stores below, through byte pointers, could otherwise
  // alias the constants and force them to be loaded again after every store.
  const Constants k = shared;
  const __m256d start_x = _mm256_set1_pd(row.start_x);
  const __m256d start_y = _mm256_set1_pd(row.start_y);
  const __m256d step = _mm256_set1_pd(lanes);
  const auto first_dx = static_cast<double>(x - plan.hw);
  __m256d dx = _mm256_setr_pd(first_dx, first_dx + 1, first_dx + 2, first_dx + 3);
  std::uint8_t* const base = output.data();
  const std::uint8_t* pixels = row.source + 3 * (x - 1);
  // The next group's source bytes are loaded before this group's stores, so the load never waits
  // for those stores' addresses.
  __m256i next = load_group(pixels);
  for (; x + lanes - 1 <= end; x += lanes, pixels += 3 * lanes, dx = _mm256_add_pd(dx, step)) {
    const __m256i raw = next;
    if (x + 2 * lanes - 1 <= end) next = load_group(pixels + 3 * lanes);
    const __m256d fx = _mm256_fmadd_pd(dx, k.scale_x, start_x);
    const __m256d fy = _mm256_fmadd_pd(dx, k.scale_y, start_y);
    // The low 32 bits of each lane: F of X for pixels 0, 1, F of Y for them; then pixels 2, 3.
    const __m256i fixed = _mm256_castps_si256(
        _mm256_shuffle_ps(_mm256_castpd_ps(fx), _mm256_castpd_ps(fy), _MM_SHUFFLE(2, 0, 2, 0)));
    const __m256i near_ties = _mm256_subs_epu16(fixed, k.fraction_limit);
    bool good = _mm256_testz_si256(near_ties, near_ties);
    if constexpr (Checked) {
      const __m256d inside = _mm256_and_pd(_mm256_and_pd(_mm256_cmp_pd(fx, k.x_from, _CMP_GE_OQ),
                                                         _mm256_cmp_pd(fx, k.x_to, _CMP_LT_OQ)),
                                           _mm256_and_pd(_mm256_cmp_pd(fy, k.y_from, _CMP_GE_OQ),
                                                         _mm256_cmp_pd(fy, k.y_to, _CMP_LT_OQ)));
      good = good && _mm256_movemask_pd(inside) == all_lanes;
    }
    if (!good) {
      alignas(32) double columns[lanes];
      alignas(32) double rows[lanes];
      _mm256_store_pd(columns, fx);
      _mm256_store_pd(rows, fy);
      place_group_by_pixel<lanes>(output, plan, shared.terms, row, x, pixels, columns, rows);
      continue;
    }
    const __m256i offsets =
        _mm256_madd_epi16(_mm256_shuffle_epi8(fixed, k.coordinate_words), k.offset_weights);
    if constexpr (Runs) {
      const __m128i four =
          _mm_unpacklo_epi64(_mm256_castsi256_si128(offsets), _mm256_extracti128_si256(offsets, 1));
      const __m128i steps = _mm_sub_epi32(_mm_bsrli_si128(four, 4), four);
      const int rightwards = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(steps, k.three))) & 7;
      const int leftwards =
          _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(steps, k.minus_three))) & 7;
      // Four pixels side by side in one row cover each other's copies but the last one, so the
      // group leaves 15 bytes: the four pixels and the last once more, to the right of them when
      // the row runs rightwards (p0 p1 p2 p3 p3), to the left when it runs leftwards
      // (p3 p3 p2 p1 p0). Offsets three bytes apart are such neighbours: inside the output a
      // pixel's column is at most W − 2, so a step to another row moves an offset by at least
      // stride − 3 (W − 2) > 3.
      if (rightwards == 7) {
        store_run(base + static_cast<std::uint32_t>(_mm_cvtsi128_si32(four)),
                  _mm_shuffle_epi8(_mm256_castsi256_si128(raw), k.run_right));
        continue;
      }
      if (leftwards == 7) {
        store_run(base + static_cast<std::uint32_t>(_mm_extract_epi32(four, 3)),
                  _mm_shuffle_epi8(_mm256_castsi256_si128(raw), k.run_left));
        continue;
      }
    }
    store_group(base, offsets, _mm256_shuffle_epi8(raw, k.pair_bytes));
  }
  return x;
}

// Columns first … last of a frame row: checked groups up to the inside run, unchecked ones within
// it, checked ones after it, and single pixels where no whole group fits.
template <bool Runs>
__attribute__((target("avx2,fma"))) void place_span(Bitmap24& output, const FramePlan& plan,
                                                    const Constants& k, const FixedRow& row,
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

__attribute__((target("avx2,fma"))) void place_frame_avx2(Bitmap24& output, const Bitmap24& frame,
                                                          const FramePlan& plan) {
  if (!fixed_point_serves(plan, output)) {
    place_frame_portable(output, frame, plan);
    return;
  }
  const Constants k = constants_of(plan, output);
  const bool runs = runs_likely(plan);
  const std::uint8_t* const frame_end = frame.data() + frame.size_bytes();
  const auto place = [&](const FrameRow& frame_row, std::int64_t first, std::int64_t last) {
    const auto readable = static_cast<std::int64_t>(frame_end - frame_row.source);
    // A group at x reads bytes 3 (x − 1) … 3 (x − 1) + 15.
    const std::int64_t group_end = readable >= 16 ? (readable - 16) / 3 + 1 : 0;
    const FixedRow row = fixed_row(plan, k.terms, frame_row, group_end);
    if (runs) {
      place_span<true>(output, plan, k, row, frame_row.inside, first, last);
    } else {
      place_span<false>(output, plan, k, row, frame_row.inside, first, last);
    }
  };
  for_each_span(plan, output, frame, place);
}

}  // namespace effect::compose

#endif
