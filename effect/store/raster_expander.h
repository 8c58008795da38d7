// Expanding a raster file (effect/raster_run.h) into a pixel buffer, from any content safely.
//
// The count N is read on its own, then the records in blocks of up to 500 bytes, which is 100
// whole records, so no record straddles two blocks. Blocks are read for as long as the last one
// came back full, until N records have been taken or the buffer is full: nothing after that is
// read, however long the file. A partial record at the end is never taken. Each record with a
// count above 0 writes its value that many times from where the previous one stopped; a count of
// 0 or less writes nothing. Writing stops at the end of the buffer, cutting the run that would
// cross it; bytes no record reaches keep their value (zero, in a fresh buffer, that is black). No
// table of N entries is made, so a hostile N costs nothing. Whatever the records give is the
// picture: fewer of them than N, or runs short of the buffer, leave the rest as it was.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "effect/store/byte_source.h"

namespace effect::store {

inline constexpr std::size_t raster_block_bytes = 500;

// The leading count N, read in one read of 4 bytes; nullopt when fewer come back.
std::optional<std::uint32_t> read_run_count(ByteSource& source);

struct RasterExpansion {
  std::uint32_t taken = 0;  // records taken: N, or fewer when the file or the buffer ended first
  bool full = false;        // every byte of the buffer was written
  std::size_t written = 0;  // bytes written from the start of the buffer
};

// Reads the records that follow the count and expands them into `pixels`.
RasterExpansion expand_raster_records(ByteSource& source, std::uint32_t run_count,
                                      std::span<std::uint8_t> pixels);

// A whole raster file in memory: read_run_count, then expand_raster_records. False, with `pixels`
// untouched, when the file is shorter than its count.
bool decode_raster_file(std::span<const std::uint8_t> file, std::span<std::uint8_t> pixels);

}  // namespace effect::store
