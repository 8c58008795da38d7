// RowSampler: the rows of a nearest-neighbour stretch. Every target row takes the 3-byte pixels at
// the same byte offsets of some source row, packed side by side, so the offsets are worked out
// once per stretch and each row is gathered from them. Where the processor has SSSE3 and every
// two neighbouring target pixels lie within 16 source bytes (a stretch that shrinks by up to four
// times, or grows), four pixels are gathered with two loads and two byte shuffles whose patterns
// are also worked out once; otherwise four at a time by word loads. Where the processor has
// AVX-512 VBMI, up to 21 pixels whose bytes lie within 128 source bytes are gathered with two
// loads and one two-register byte permute. All give the same bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::layer {

// The ways of gathering, the plainest first; each falls back on the plainer ones for what it
// cannot take.
enum class SamplerPath { words, ssse3, vbmi };

class RowSampler {
 public:
  // The paths this processor runs, `words` first.
  static std::vector<SamplerPath> available_paths();

  // Byte offsets in a source row, never decreasing, each below 2^31; gathered by the best path
  // this processor runs, or by `path` when it runs that one (tests compare the paths).
  explicit RowSampler(std::vector<std::uint32_t> offsets);
  RowSampler(std::vector<std::uint32_t> offsets, SamplerPath path);

  // Writes the pixels of `source_row` at the offsets to out + 3 i. `readable_end` is the end of
  // the memory the source row lies in: no read goes past it.
  void sample(std::uint8_t* out, const std::uint8_t* source_row,
              const std::uint8_t* readable_end) const;

 private:
  std::size_t sample_shuffled(std::uint8_t* out, const std::uint8_t* source_row,
                              const std::uint8_t* readable_end) const;
  std::size_t sample_permuted(std::uint8_t* out, const std::uint8_t* source_row,
                              const std::uint8_t* readable_end) const;
  void plan_shuffles();
  void plan_permutes();

  std::vector<std::uint32_t> offsets_;
  // For each four target pixels: the shuffle of the 16 bytes at the first one's offset that
  // gives the first two in place, and of those at the third one's that gives the other two.
  std::vector<std::array<std::uint8_t, 32>> shuffles_;
  // For each run of target pixels whose source bytes lie within 128 bytes: where the run starts
  // among the target pixels and in the source row, its length, and the permute that packs it.
  struct Permute {
    std::uint32_t first = 0;
    std::uint32_t source = 0;
    std::uint32_t count = 0;
    alignas(64) std::array<std::uint8_t, 64> index{};
  };
  std::vector<Permute> permutes_;
};

}  // namespace platform::layer
