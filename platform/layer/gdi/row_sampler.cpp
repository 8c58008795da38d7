#include "platform/layer/gdi/row_sampler.h"

#include <cstring>
#include <utility>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TWIRLIX_SAMPLE_SSSE3 1
#endif

namespace platform::layer {
namespace {

std::uint64_t pixel_at(const std::uint8_t* p) {
  std::uint32_t word;
  std::memcpy(&word, p, 4);
  return word & 0xFFFFFF;
}

// The pixels from `i` on, four a step, each read as one word and the four packed into 12 bytes
// written as two words, while the fourth byte of every read lies inside; the rest three bytes at
// a time.
void sample_words(std::uint8_t* out, const std::uint8_t* source_row, const std::uint32_t* offsets,
                  std::size_t i, std::size_t count, const std::uint8_t* readable_end) {
  for (; i + 4 <= count && source_row + offsets[i + 3] + 4 <= readable_end; i += 4) {
    const std::uint64_t a = pixel_at(source_row + offsets[i]);
    const std::uint64_t b = pixel_at(source_row + offsets[i + 1]);
    const std::uint64_t c = pixel_at(source_row + offsets[i + 2]);
    const std::uint64_t d = pixel_at(source_row + offsets[i + 3]);
    const std::uint64_t low = a | b << 24 | c << 48;
    const auto high = static_cast<std::uint32_t>(c >> 16 | d << 8);
    std::memcpy(out + 3 * i, &low, 8);
    std::memcpy(out + 3 * i + 8, &high, 4);
  }
  for (; i < count; ++i) std::memcpy(out + 3 * i, source_row + offsets[i], 3);
}

#ifdef TWIRLIX_SAMPLE_SSSE3
bool has_ssse3() {
  static const bool available = __builtin_cpu_supports("ssse3");
  return available;
}

// A shuffle byte that clears its target byte.
constexpr std::uint8_t kClear = 0x80;
#endif

}  // namespace

RowSampler::RowSampler(std::vector<std::uint32_t> offsets) : offsets_(std::move(offsets)) {
#ifdef TWIRLIX_SAMPLE_SSSE3
  if (!has_ssse3()) return;
  const std::size_t groups = offsets_.size() / 4;
  for (std::size_t g = 0; g < groups; ++g) {
    const std::uint32_t* o = offsets_.data() + 4 * g;
    if (o[1] - o[0] > 13 || o[3] - o[2] > 13) {
      shuffles_.clear();  // some pair lies too far apart: no row is shuffled
      return;
    }
    std::array<std::uint8_t, 32> shuffle;
    shuffle.fill(kClear);
    for (std::size_t k = 0; k < 2; ++k) {
      for (std::uint8_t c = 0; c < 3; ++c) {
        shuffle[3 * k + c] = static_cast<std::uint8_t>(o[k] - o[0] + c);
        shuffle[16 + 3 * (k + 2) + c] = static_cast<std::uint8_t>(o[k + 2] - o[2] + c);
      }
    }
    shuffles_.push_back(shuffle);
  }
#endif
}

void RowSampler::sample(std::uint8_t* out, const std::uint8_t* source_row,
                        const std::uint8_t* readable_end) const {
  const std::size_t done = shuffles_.empty() ? 0 : sample_shuffled(out, source_row, readable_end);
  sample_words(out, source_row, offsets_.data(), done, offsets_.size(), readable_end);
}

#ifdef TWIRLIX_SAMPLE_SSSE3
// Four pixels a step, stored as 16 bytes of which the last four are the next step's: the steps
// run while two more pixels follow, and while the 16 bytes read stay inside.
__attribute__((target("ssse3"))) std::size_t RowSampler::sample_shuffled(
    std::uint8_t* out, const std::uint8_t* source_row, const std::uint8_t* readable_end) const {
  const std::uint32_t* o = offsets_.data();
  const std::size_t count = offsets_.size();
  std::size_t i = 0;
  for (std::size_t g = 0; i + 6 <= count && source_row + o[i + 2] + 16 <= readable_end;
       i += 4, ++g) {
    const auto* shuffle = reinterpret_cast<const __m128i*>(shuffles_[g].data());
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source_row + o[i]));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source_row + o[i + 2]));
    const __m128i packed = _mm_or_si128(_mm_shuffle_epi8(first, _mm_loadu_si128(shuffle)),
                                        _mm_shuffle_epi8(second, _mm_loadu_si128(shuffle + 1)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * i), packed);
  }
  return i;
}
#else
std::size_t RowSampler::sample_shuffled(std::uint8_t*, const std::uint8_t*,
                                        const std::uint8_t*) const {
  return 0;
}
#endif

}  // namespace platform::layer
