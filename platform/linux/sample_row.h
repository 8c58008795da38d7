// One row of a nearest-neighbour stretch: the 3-byte pixels at given byte offsets of a source row,
// packed side by side.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::layer {

// Writes the `count` pixels at source_row + offsets[i] to out + 3 i, offsets never decreasing.
// `readable_end` is the end of the memory the source row lies in: a pixel is read as four bytes
// only where that fourth byte lies below it.
void sample_row(std::uint8_t* out, const std::uint8_t* source_row, const std::uint32_t* offsets,
                std::size_t count, const std::uint8_t* readable_end);

}  // namespace platform::layer
