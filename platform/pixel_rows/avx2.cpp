// The AVX2 path: thirty-two pixels a step, 96 bytes of pixels against 128 of words. AVX2's byte
// shuffle stays inside each 16-byte half of a register, so a dword permute first brings each
// half the bytes its four pixels need; the shuffle then spreads or packs them. A row's last step
// ends at its last pixel, going over some before it again; a shorter row takes the SSSE3 path.
#include "platform/pixel_rows/kernels.h"

#ifdef TWIRLIX_PIXEL_ROWS_X86

#include <immintrin.h>

namespace platform::pixel_rows {
namespace {

constexpr std::size_t step = 32;

__attribute__((target("avx2"))) __m256i load(const std::uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

__attribute__((target("avx2"))) void store(std::uint8_t* p, __m256i value) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), value);
}

// One 16-byte half's shuffle control, the same in both halves; -1 clears the byte.
__attribute__((target("avx2"))) __m256i both_halves(const signed char (&from)[16]) {
  const __m128i half =
      _mm_setr_epi8(from[0], from[1], from[2], from[3], from[4], from[5], from[6], from[7], from[8],
                    from[9], from[10], from[11], from[12], from[13], from[14], from[15]);
  return _mm256_broadcastsi128_si256(half);
}

__attribute__((target("avx2"))) __m256i dwords(int a, int b, int c, int d, int e, int f, int g,
                                               int h) {
  return _mm256_setr_epi32(a, b, c, d, e, f, g, h);
}

// Thirty-two pixels at `in` to thirty-two words at `out`. Store k takes the 24 pixel bytes from
// 24·k: its low half the 16 from there, its high half the 16 from 12 bytes on. Stores 1 and 2
// take bytes of two loads, so they are permuted from the 32 bytes between them (from 16 and 48).
__attribute__((target("avx2"))) void widen_step(const std::uint8_t* in, std::uint8_t* out) {
  const __m256i spread = both_halves({0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1});
  const __m256i from_start = dwords(0, 1, 2, 3, 3, 4, 5, 6);
  const __m256i from_middle = dwords(2, 3, 4, 5, 5, 6, 7, 7);
  const __m256i a = load(in);
  const __m256i b = load(in + 32);
  const __m256i c = load(in + 64);
  const __m256i a_high_b_low = _mm256_permute2x128_si256(a, b, 0x21);
  const __m256i b_high_c_low = _mm256_permute2x128_si256(b, c, 0x21);
  store(out, _mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(a, from_start), spread));
  store(out + 32,
        _mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(a_high_b_low, from_middle), spread));
  store(out + 64,
        _mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(b_high_c_low, from_start), spread));
  store(out + 96, _mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(c, from_middle), spread));
}

// Thirty-two words at `in` to thirty-two pixels at `out`. The shuffle packs each half's twelve
// pixel bytes into its dwords 0–2 (low half) and 4–6 (high half): a load's six dwords of
// pixels. A permute moves them where their store wants them and blends put the stores together:
// the first takes six dwords of load a and two of b, the second four of b and four of c, the
// third two of c and six of d.
__attribute__((target("avx2"))) void narrow_step(const std::uint8_t* in, std::uint8_t* out) {
  const __m256i pack = both_halves({0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1});
  const __m256i a = _mm256_shuffle_epi8(load(in), pack);
  const __m256i b = _mm256_shuffle_epi8(load(in + 32), pack);
  const __m256i c = _mm256_shuffle_epi8(load(in + 64), pack);
  const __m256i d = _mm256_shuffle_epi8(load(in + 96), pack);
  const __m256i a_at = _mm256_permutevar8x32_epi32(a, dwords(0, 1, 2, 4, 5, 6, 0, 0));
  const __m256i b_at = _mm256_permutevar8x32_epi32(b, dwords(2, 4, 5, 6, 0, 0, 0, 1));
  const __m256i c_at = _mm256_permutevar8x32_epi32(c, dwords(5, 6, 0, 0, 0, 1, 2, 4));
  const __m256i d_at = _mm256_permutevar8x32_epi32(d, dwords(0, 0, 0, 1, 2, 4, 5, 6));
  store(out, _mm256_blend_epi32(a_at, b_at, 0xC0));
  store(out + 32, _mm256_blend_epi32(b_at, c_at, 0xF0));
  store(out + 64, _mm256_blend_epi32(c_at, d_at, 0xFC));
}

}  // namespace

__attribute__((target("avx2"))) void avx2_to_words(const std::uint8_t* pixels, std::uint8_t* words,
                                                   std::size_t count) {
  if (count < step) {
    ssse3_to_words(pixels, words, count);
    return;
  }
  for (std::size_t i = 0; i + step <= count; i += step) widen_step(pixels + 3 * i, words + 4 * i);
  if (count % step != 0) widen_step(pixels + 3 * (count - step), words + 4 * (count - step));
}

__attribute__((target("avx2"))) void avx2_to_pixels(const std::uint8_t* words, std::uint8_t* pixels,
                                                    std::size_t count) {
  if (count < step) {
    ssse3_to_pixels(words, pixels, count);
    return;
  }
  for (std::size_t i = 0; i + step <= count; i += step) narrow_step(words + 4 * i, pixels + 3 * i);
  if (count % step != 0) narrow_step(words + 4 * (count - step), pixels + 3 * (count - step));
}

}  // namespace platform::pixel_rows

#endif
