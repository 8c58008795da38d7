// The SSSE3 path: sixteen pixels a step, 48 bytes of pixels against 64 of words, through byte
// shuffles (pshufb) that move each byte to its place and clear the unused ones. A row's last
// step ends at its last pixel, going over some of the pixels before it again (the same bytes
// to the same places); a row of fewer than sixteen pixels takes the portable loop.
#include "platform/pixel_rows/kernels.h"

#ifdef TWIRLIX_PIXEL_ROWS_X86

#include <immintrin.h>

namespace platform::pixel_rows {
namespace {

constexpr std::size_t step = 16;

__attribute__((target("ssse3"))) __m128i load(const std::uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

__attribute__((target("ssse3"))) void store(std::uint8_t* p, __m128i value) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), value);
}

// A shuffle's control: byte i of the result is byte from[i] of the source, or zero for -1.
__attribute__((target("ssse3"))) __m128i control(const signed char (&from)[16]) {
  return _mm_setr_epi8(from[0], from[1], from[2], from[3], from[4], from[5], from[6], from[7],
                       from[8], from[9], from[10], from[11], from[12], from[13], from[14],
                       from[15]);
}

// Sixteen pixels at `in` to sixteen words at `out`. The four stores spread the 12 pixel bytes
// from 0, 12, 24 and 36; the last four pixels lie in bytes 4 to 15 of the third load.
__attribute__((target("ssse3"))) void widen_step(const std::uint8_t* in, std::uint8_t* out) {
  const __m128i spread = control({0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1});
  const __m128i spread_high = control({4, 5, 6, -1, 7, 8, 9, -1, 10, 11, 12, -1, 13, 14, 15, -1});
  const __m128i a = load(in);
  const __m128i b = load(in + 16);
  const __m128i c = load(in + 32);
  store(out, _mm_shuffle_epi8(a, spread));
  store(out + 16, _mm_shuffle_epi8(_mm_alignr_epi8(b, a, 12), spread));
  store(out + 32, _mm_shuffle_epi8(_mm_alignr_epi8(c, b, 8), spread));
  store(out + 48, _mm_shuffle_epi8(c, spread_high));
}

// Sixteen words at `in` to sixteen pixels at `out`: each load's 12 pixel bytes, packed, go to
// bytes 0, 12, 24 and 36 of the three stores.
__attribute__((target("ssse3"))) void narrow_step(const std::uint8_t* in, std::uint8_t* out) {
  const __m128i a = load(in);
  const __m128i b = load(in + 16);
  const __m128i c = load(in + 32);
  const __m128i d = load(in + 48);
  const __m128i first = _mm_or_si128(
      _mm_shuffle_epi8(a, control({0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1})),
      _mm_shuffle_epi8(b, control({-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 1, 2, 4})));
  const __m128i second = _mm_or_si128(
      _mm_shuffle_epi8(b, control({5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, -1, -1, -1, -1})),
      _mm_shuffle_epi8(c, control({-1, -1, -1, -1, -1, -1, -1, -1, 0, 1, 2, 4, 5, 6, 8, 9})));
  const __m128i third = _mm_or_si128(
      _mm_shuffle_epi8(c,
                       control({10, 12, 13, 14, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1})),
      _mm_shuffle_epi8(d, control({-1, -1, -1, -1, 0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14})));
  store(out, first);
  store(out + 16, second);
  store(out + 32, third);
}

}  // namespace

__attribute__((target("ssse3"))) void ssse3_to_words(const std::uint8_t* pixels,
                                                     std::uint8_t* words, std::size_t count) {
  if (count < step) {
    portable_to_words(WordOrder::blue_first, pixels, words, count);
    return;
  }
  for (std::size_t i = 0; i + step <= count; i += step) widen_step(pixels + 3 * i, words + 4 * i);
  if (count % step != 0) widen_step(pixels + 3 * (count - step), words + 4 * (count - step));
}

__attribute__((target("ssse3"))) void ssse3_to_pixels(const std::uint8_t* words,
                                                      std::uint8_t* pixels, std::size_t count) {
  if (count < step) {
    portable_to_pixels(WordOrder::blue_first, words, pixels, count);
    return;
  }
  for (std::size_t i = 0; i + step <= count; i += step) narrow_step(words + 4 * i, pixels + 3 * i);
  if (count % step != 0) narrow_step(words + 4 * (count - step), pixels + 3 * (count - step));
}

}  // namespace platform::pixel_rows

#endif
