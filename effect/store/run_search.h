// The end of a run of equal bytes, at memory speed: flat forms have runs of thousands of bytes,
// compared sixteen at a time with SSE2 where the target has it (every x86-64), eight at a time in
// a word elsewhere; detailed ones end after a byte or two, which the first test catches before
// anything wider is loaded.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define TWIRLIX_RUN_SEARCH_SSE2 1
#endif

namespace effect::store {

// The first position at or after `from` (and before `limit`) whose byte is not `value`, or `limit`.
inline std::size_t run_end(const std::uint8_t* bytes, std::size_t from, std::size_t limit,
                           std::uint8_t value) {
  std::size_t at = from;
  if (at >= limit || bytes[at] != value) return at;
  ++at;
#ifdef TWIRLIX_RUN_SEARCH_SSE2
  const __m128i pattern = _mm_set1_epi8(static_cast<char>(value));
  while (limit - at >= 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    const auto differ =
        static_cast<unsigned>(~_mm_movemask_epi8(_mm_cmpeq_epi8(block, pattern))) & 0xFFFFu;
    if (differ != 0) return at + static_cast<std::size_t>(std::countr_zero(differ));
    at += 16;
  }
#endif
  const std::uint64_t pattern64 = 0x0101010101010101ull * value;
  while (limit - at >= sizeof(std::uint64_t)) {
    std::uint64_t word;
    std::memcpy(&word, bytes + at, sizeof word);
    const std::uint64_t differ = word ^ pattern64;
    if (differ != 0) {
      const int bit = std::endian::native == std::endian::little ? std::countr_zero(differ)
                                                                 : std::countl_zero(differ);
      return at + static_cast<std::size_t>(bit / 8);
    }
    at += sizeof word;
  }
  while (at < limit && bytes[at] == value) ++at;
  return at;
}

}  // namespace effect::store
