#include "platform/linux/sample_row.h"

#include <cstring>

namespace platform::layer {
namespace {

std::uint64_t pixel_at(const std::uint8_t* p) {
  std::uint32_t word;
  std::memcpy(&word, p, 4);
  return word & 0xFFFFFF;
}

}  // namespace

void sample_row(std::uint8_t* out, const std::uint8_t* source_row, const std::uint32_t* offsets,
                std::size_t count, const std::uint8_t* readable_end) {
  // Four pixels a step, each read as one word and the four packed into 12 bytes written as two
  // words: a third of the loads and stores of copying three bytes at a time.
  std::size_t i = 0;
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

}  // namespace platform::layer
