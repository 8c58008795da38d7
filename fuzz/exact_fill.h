// The plain reading of when a raster file is a whole picture, for the fuzzers to hold the reader
// to: nothing of its block reading, one record after another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/machine/little_endian.h"

namespace fuzz {

// Whether the first N records are all there and fill `size` bytes exactly, the last of them ending
// at the last byte; more announced runs than bytes are refused before any is read.
inline bool fills_exactly(std::span<const std::uint8_t> file, std::size_t size) {
  if (file.size() < 4) return false;
  const std::uint32_t run_count = platform::machine::load_le32(file.data());
  if (run_count > size) return false;
  std::size_t filled = 0;
  for (std::size_t k = 0; k < run_count; ++k) {
    if (4 + 5 * k + 5 > file.size() || filled == size) return false;
    const auto count =
        static_cast<std::int32_t>(platform::machine::load_le32(file.data() + 4 + 5 * k + 1));
    if (count > 0 && static_cast<std::size_t>(count) > size - filled) return false;
    if (count > 0) filled += static_cast<std::size_t>(count);
  }
  return filled == size;
}

}  // namespace fuzz
