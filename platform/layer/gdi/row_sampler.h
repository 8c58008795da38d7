// RowSampler: the rows of a nearest-neighbour stretch. Every target row takes the 3-byte pixels at
// the same byte offsets of some source row, packed side by side, so the offsets are worked out
// once per stretch and each row is gathered from them. Where the processor has SSSE3 and every
// two neighbouring target pixels lie within 16 source bytes (a stretch that shrinks by up to four
// times, or grows), four pixels are gathered with two loads and two byte shuffles whose patterns
// are also worked out once; otherwise four at a time by word loads. Both give the same bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::layer {

class RowSampler {
 public:
  // Byte offsets in a source row, never decreasing, each below 2^31.
  explicit RowSampler(std::vector<std::uint32_t> offsets);

  // Writes the pixels of `source_row` at the offsets to out + 3 i. `readable_end` is the end of
  // the memory the source row lies in: no read goes past it.
  void sample(std::uint8_t* out, const std::uint8_t* source_row,
              const std::uint8_t* readable_end) const;

 private:
  std::size_t sample_shuffled(std::uint8_t* out, const std::uint8_t* source_row,
                              const std::uint8_t* readable_end) const;

  std::vector<std::uint32_t> offsets_;
  // For each four target pixels: the shuffle of the 16 bytes at the first one's offset that
  // gives the first two in place, and of those at the third one's that gives the other two.
  std::vector<std::array<std::uint8_t, 32>> shuffles_;
};

}  // namespace platform::layer
