#include "platform/layer/gdi/row_sampler.h"

#include <cstring>
#include <utility>

#include "platform/machine/cpu.h"

#ifdef TWIRLIX_MACHINE_X86_64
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
  return machine::cpu().ssse3;
}

// A shuffle byte that clears its target byte.
constexpr std::uint8_t kClear = 0x80;

bool has_vbmi() {
  return machine::cpu().avx512f && machine::cpu().avx512bw && machine::cpu().avx512vbmi;
}
#endif

}  // namespace

std::vector<SamplerPath> RowSampler::available_paths() {
  std::vector<SamplerPath> paths{SamplerPath::words};
#ifdef TWIRLIX_SAMPLE_SSSE3
  if (has_ssse3()) paths.push_back(SamplerPath::ssse3);
  if (has_vbmi()) paths.push_back(SamplerPath::vbmi);
#endif
  return paths;
}

RowSampler::RowSampler(std::vector<std::uint32_t> offsets)
    : RowSampler(std::move(offsets), available_paths().back()) {}

RowSampler::RowSampler(std::vector<std::uint32_t> offsets, SamplerPath path)
    : offsets_(std::move(offsets)) {
#ifdef TWIRLIX_SAMPLE_SSSE3
  if (path == SamplerPath::vbmi && has_vbmi()) {
    plan_permutes();
  } else if (path != SamplerPath::words && has_ssse3()) {
    plan_shuffles();
  }
#else
  (void)path;
#endif
}

void RowSampler::plan_shuffles() {
#ifdef TWIRLIX_SAMPLE_SSSE3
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

// Runs of up to 21 target pixels (63 bytes, one 64-byte store), each as long as its source
// pixels' bytes fit in the 128 bytes from its first one.
void RowSampler::plan_permutes() {
  const std::size_t count = offsets_.size();
  for (std::size_t i = 0; i < count;) {
    Permute run;
    run.first = static_cast<std::uint32_t>(i);
    run.source = offsets_[i];
    while (i < count && run.count < 21 && offsets_[i] - run.source + 3 <= 128) {
      for (std::uint8_t c = 0; c < 3; ++c)
        run.index[3 * run.count + c] = static_cast<std::uint8_t>(offsets_[i] - run.source + c);
      ++run.count;
      ++i;
    }
    permutes_.push_back(run);
  }
}

void RowSampler::sample(std::uint8_t* out, const std::uint8_t* source_row,
                        const std::uint8_t* readable_end) const {
  std::size_t done = 0;
  if (!permutes_.empty()) {
    done = sample_permuted(out, source_row, readable_end);
  } else if (!shuffles_.empty()) {
    done = sample_shuffled(out, source_row, readable_end);
  }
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

// Each run a step, its pixels stored under a mask so that nothing past them is written; the
// steps run while the 128 bytes read stay inside.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) std::size_t RowSampler::sample_permuted(
    std::uint8_t* out, const std::uint8_t* source_row, const std::uint8_t* readable_end) const {
  std::size_t done = 0;
  for (const Permute& run : permutes_) {
    const std::uint8_t* from = source_row + run.source;
    if (readable_end - from < 128) break;
    const __m512i low = _mm512_loadu_si512(from);
    const __m512i high = _mm512_loadu_si512(from + 64);
    const __m512i index = _mm512_load_si512(run.index.data());
    const __mmask64 keep = (std::uint64_t{1} << (3 * run.count)) - 1;
    _mm512_mask_storeu_epi8(out + 3 * static_cast<std::size_t>(run.first), keep,
                            _mm512_permutex2var_epi8(low, index, high));
    done = run.first + run.count;
  }
  return done;
}
#else
std::size_t RowSampler::sample_shuffled(std::uint8_t*, const std::uint8_t*,
                                        const std::uint8_t*) const {
  return 0;
}
std::size_t RowSampler::sample_permuted(std::uint8_t*, const std::uint8_t*,
                                        const std::uint8_t*) const {
  return 0;
}
#endif

}  // namespace platform::layer
