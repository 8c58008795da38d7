// The AVX-512 kernel: eight pixels at a time in the fixed point of the AVX2 kernel (avx2.cpp
// proves it, fixed_point.h holds what the two share). Where it differs:
//
// - The low 32 bits of the sixteen coordinates are sorted by one word permutation (vpermt2w)
//   into the words X − 1, Y − 1 of each pixel, which one multiply-add of words turns into byte
//   offsets, and the sixteen fraction words, which one unsigned compare into a mask tests
//   against the tie limits.
// - A group's 24 source bytes come in through one 32-byte load, so a group may start only where
//   32 bytes of the frame are left (a masked load of the 24 alone would read nothing past them,
//   but it made the whole kernel slower; bench/README.md has the figures).
// - Each pixel and its copy leave six bytes; they go out as one four-byte store at the pixel's
//   offset (p0 p1 p2 p0) and one two-byte store after it (p1 p2), pixel after pixel in order, the
//   bytes of all eight sorted by one byte permutation (VBMI) into eight-byte slots.
//
// Near 0 and π, where four pixels side by side are common, frames are left to the AVX2 kernel
// and its runs of 15 bytes: this one has no such runs.

#include "effect/compose/fixed_point.h"
#include "effect/compose/frame_walk.h"
#include "effect/compose/kernels.h"

#ifdef TWIRLIX_COMPOSE_X86_64

// GCC 12's AVX-512 intrinsics pass an undefined register where the instruction takes no source
// to merge with, and GCC then warns of it as maybe uninitialized wherever they are inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#define TWIRLIX_AVX512_TARGET __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,fma")))

namespace effect::compose {
namespace {

constexpr int lanes = 8;
constexpr __mmask8 all_lanes = 0xFF;

struct Constants {
  __m512d scale_x, scale_y;            // c·2^16 and fl(t × c)·2^16
  __m512d x_from, x_to, y_from, y_to;  // inside: from ≤ f < to
  // fx's and fy's words → X − 1, Y − 1 of each pixel in words 0 … 15, and the fraction words
  // of X and Y of each pixel in words 16 … 31.
  __m512i coordinate_words;
  __m512i fraction_limit;  // 0xFFFF for words 0 … 15, then 2^16 − 2M of X and of Y
  __m512i offset_weights;  // 3, stride for each pixel
  __m512i pair_bytes;      // eight 3-byte pixels → p0 p1 p2 p0 p1 p2 in eight-byte slots
  FixedTerms terms;
};

TWIRLIX_AVX512_TARGET Constants constants_of(const FramePlan& plan, const Bitmap24& output) {
  const FixedTerms terms = fixed_terms(plan);
  alignas(64) std::int16_t pick[32];
  alignas(64) std::int16_t limit[32];
  alignas(64) std::int16_t weights[32];
  for (int pixel = 0; pixel < lanes; ++pixel) {
    // Lane `pixel` of fx holds words 4·pixel … 4·pixel + 3; F's low 16 bits are the first, its
    // next 16 bits (X − 1) the second. fy's words are numbered from 32.
    pick[2 * pixel] = static_cast<std::int16_t>(4 * pixel + 1);
    pick[2 * pixel + 1] = static_cast<std::int16_t>(32 + 4 * pixel + 1);
    pick[16 + 2 * pixel] = static_cast<std::int16_t>(4 * pixel);
    pick[17 + 2 * pixel] = static_cast<std::int16_t>(32 + 4 * pixel);
    limit[2 * pixel] = -1;
    limit[2 * pixel + 1] = -1;
    limit[16 + 2 * pixel] = static_cast<std::int16_t>(terms.limit_x);
    limit[17 + 2 * pixel] = static_cast<std::int16_t>(terms.limit_y);
    weights[2 * pixel] = 3;
    weights[2 * pixel + 1] = static_cast<std::int16_t>(output.stride());
    weights[16 + 2 * pixel] = 0;
    weights[17 + 2 * pixel] = 0;
  }
  alignas(64) std::int8_t pairs[64];
  for (int pixel = 0; pixel < lanes; ++pixel) {
    for (int byte = 0; byte < 8; ++byte) {
      pairs[8 * pixel + byte] = static_cast<std::int8_t>(3 * pixel + byte % 3);
    }
  }
  return Constants{
      _mm512_set1_pd(plan.c * fixed_unit),
      _mm512_set1_pd(plan.t * plan.c * fixed_unit),
      _mm512_set1_pd(fixed_base),
      _mm512_set1_pd(fixed_base + static_cast<double>(output.width() - 1) * fixed_unit),
      _mm512_set1_pd(fixed_base),
      _mm512_set1_pd(fixed_base + static_cast<double>(output.height()) * fixed_unit),
      _mm512_load_si512(pick),
      _mm512_load_si512(limit),
      _mm512_load_si512(weights),
      _mm512_load_si512(pairs),
      terms,
  };
}

// The six bytes of each pixel at its offset, pixel after pixel: four, then two.
TWIRLIX_AVX512_TARGET inline void store_pairs(std::uint8_t* base, __m128i offsets, __m128i pairs,
                                              __m128i more_pairs) {
  const auto store = [base](std::uint32_t offset, std::uint64_t pair) {
    const auto head = static_cast<std::uint32_t>(pair);
    const auto tail = static_cast<std::uint16_t>(pair >> 32);
    std::memcpy(base + offset, &head, sizeof head);
    std::memcpy(base + offset + 4, &tail, sizeof tail);
  };
  const auto low = static_cast<std::uint64_t>(_mm_cvtsi128_si64(offsets));
  const auto high = static_cast<std::uint64_t>(_mm_extract_epi64(offsets, 1));
  store(static_cast<std::uint32_t>(low), static_cast<std::uint64_t>(_mm_cvtsi128_si64(pairs)));
  store(static_cast<std::uint32_t>(low >> 32),
        static_cast<std::uint64_t>(_mm_extract_epi64(pairs, 1)));
  store(static_cast<std::uint32_t>(high),
        static_cast<std::uint64_t>(_mm_cvtsi128_si64(more_pairs)));
  store(static_cast<std::uint32_t>(high >> 32),
        static_cast<std::uint64_t>(_mm_extract_epi64(more_pairs, 1)));
}

TWIRLIX_AVX512_TARGET inline __m512i load_group(const std::uint8_t* from) {
  return _mm512_zextsi256_si512(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(from)));
}

// Places the groups x, x + 8, … that lie within columns ≤ end, and gives the first column
// left. Unchecked groups must lie in the row's inside run: only ties are tested there.
template <bool Checked>
TWIRLIX_AVX512_TARGET std::int64_t place_groups(Bitmap24& output, const FramePlan& plan,
                                                const Constants& shared, const FixedRow& row,
                                                std::int64_t x, std::int64_t end) {
  end = std::min(end, row.group_end + lanes - 1);
  if (x + lanes - 1 > end) return x;
  // A copy whose address never escapes, as in avx2.cpp: the stores would otherwise force the
  // constants to be loaded again after each of them.
  const Constants k = shared;
  const __m512d start_x = _mm512_set1_pd(row.start_x);
  const __m512d start_y = _mm512_set1_pd(row.start_y);
  const __m512d step = _mm512_set1_pd(lanes);
  const auto first_dx = static_cast<double>(x - plan.hw);
  __m512d dx = _mm512_add_pd(_mm512_set1_pd(first_dx), _mm512_setr_pd(0, 1, 2, 3, 4, 5, 6, 7));
  std::uint8_t* const base = output.data();
  const std::uint8_t* pixels = row.source + 3 * (x - 1);
  // The next group's source bytes are loaded before this group's stores, so the load never waits
  // for those stores' addresses.
  __m512i next = load_group(pixels);
  for (; x + lanes - 1 <= end; x += lanes, pixels += 3 * lanes, dx = _mm512_add_pd(dx, step)) {
    const __m512i raw = next;
    if (x + 2 * lanes - 1 <= end) next = load_group(pixels + 3 * lanes);
    const __m512d fx = _mm512_fmadd_pd(dx, k.scale_x, start_x);
    const __m512d fy = _mm512_fmadd_pd(dx, k.scale_y, start_y);
    const __m512i words = _mm512_permutex2var_epi16(_mm512_castpd_si512(fx), k.coordinate_words,
                                                    _mm512_castpd_si512(fy));
    bool good = _mm512_cmpgt_epu16_mask(words, k.fraction_limit) == 0;
    if constexpr (Checked) {
      __mmask8 inside = _mm512_cmp_pd_mask(fx, k.x_from, _CMP_GE_OQ);
      inside = _mm512_mask_cmp_pd_mask(inside, fx, k.x_to, _CMP_LT_OQ);
      inside = _mm512_mask_cmp_pd_mask(inside, fy, k.y_from, _CMP_GE_OQ);
      inside = _mm512_mask_cmp_pd_mask(inside, fy, k.y_to, _CMP_LT_OQ);
      good = good && inside == all_lanes;
    }
    if (!good) {
      alignas(64) double columns[lanes];
      alignas(64) double rows[lanes];
      _mm512_store_pd(columns, fx);
      _mm512_store_pd(rows, fy);
      place_group_by_pixel<lanes>(output, plan, shared.terms, row, x, pixels, columns, rows);
      continue;
    }
    const __m512i offsets = _mm512_madd_epi16(words, k.offset_weights);
    const __m512i pairs = _mm512_permutexvar_epi8(k.pair_bytes, raw);
    store_pairs(base, _mm512_castsi512_si128(offsets), _mm512_castsi512_si128(pairs),
                _mm512_extracti32x4_epi32(pairs, 1));
    store_pairs(base, _mm512_extracti32x4_epi32(offsets, 1), _mm512_extracti32x4_epi32(pairs, 2),
                _mm512_extracti32x4_epi32(pairs, 3));
  }
  return x;
}

// Columns first … last of a frame row: checked groups up to the inside run, unchecked ones within
// it, checked ones after it, and single pixels where no whole group fits.
TWIRLIX_AVX512_TARGET void place_span(Bitmap24& output, const FramePlan& plan, const Constants& k,
                                      const FixedRow& row, const InsideRun& inside,
                                      std::int64_t first, std::int64_t last) {
  std::int64_t x = first;
  const std::int64_t inside_first = std::max(first, inside.first);
  const std::int64_t inside_last = std::min(last, inside.last);
  if (inside_first <= inside_last) {
    x = place_groups<true>(output, plan, k, row, x, inside_first - 1);
    place_pixels(output, plan, row, x, inside_first - 1);
    x = place_groups<false>(output, plan, k, row, std::max(x, inside_first), inside_last);
  }
  x = place_groups<true>(output, plan, k, row, x, last);
  place_pixels(output, plan, row, x, last);
}

// As in avx2.cpp: four pixels side by side are common only for a sine near 0.
bool runs_likely(const FramePlan& plan) {
  return std::fabs(plan.t * plan.c) < 0.0625;
}

}  // namespace

TWIRLIX_AVX512_TARGET void place_frame_avx512(Bitmap24& output, const Bitmap24& frame,
                                              const FramePlan& plan) {
  if (!fixed_point_serves(plan, output) || runs_likely(plan)) {
    place_frame_avx2(output, frame, plan);
    return;
  }
  const Constants k = constants_of(plan, output);
  const std::uint8_t* const frame_end = frame.data() + frame.size_bytes();
  const auto place = [&](const FrameRow& frame_row, std::int64_t first, std::int64_t last) {
    const auto readable = static_cast<std::int64_t>(frame_end - frame_row.source);
    // A group at x reads bytes 3 (x − 1) … 3 (x − 1) + 31.
    const std::int64_t group_end = readable >= 32 ? (readable - 32) / 3 + 1 : 0;
    const FixedRow row = fixed_row(plan, k.terms, frame_row, group_end);
    place_span(output, plan, k, row, frame_row.inside, first, last);
  };
  for_each_span(plan, output, frame, place);
}

}  // namespace effect::compose

#endif
