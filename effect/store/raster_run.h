// RasterRun and the layout of the raster file: a 4-byte little-endian run count N, then N records
// of 5 bytes (the run's value byte, then its count as a little-endian 32-bit signed value). The
// runs, expanded in order, give the pixel stream of a Bitmap24 of the size in the size file; the
// file records neither that size nor a signature.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

namespace effect::store {

struct RasterRun {
  std::uint8_t value = 0;
  std::int32_t count = 0;
  friend bool operator==(const RasterRun&, const RasterRun&) = default;
};

inline constexpr std::size_t raster_count_bytes = 4;
inline constexpr std::size_t raster_record_bytes = 5;

// The longest run one record can hold, and the most records the count field can announce.
inline constexpr std::int32_t longest_file_run = std::numeric_limits<std::int32_t>::max();
inline constexpr std::uint64_t most_file_runs = std::numeric_limits<std::uint32_t>::max();

}  // namespace effect::store
