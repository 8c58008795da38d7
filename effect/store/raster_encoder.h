// Run-length encoding of a pixel stream into the raster file's fields (effect/raster_run.h).
//
// A run is a stretch of equal bytes, whatever pixels, channels, padding bytes or rows it crosses.
// The runs are found on the fly, so encoding needs no table of runs: one pass counts them, for the
// count that leads the file, and a second hands each run's fields to the sink in file order. A
// stretch longer than a record's 32-bit signed count can hold (only in streams above 2 GiB) is
// split into several runs of the same value, so every count in the file is positive and true.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "effect/store/raster_run.h"
#include "effect/store/run_search.h"
#include "platform/machine/little_endian.h"

namespace effect::store {

// Limits of the file's fields; tests pass small ones to reach the splitting and the refusal.
struct RasterLimits {
  std::int32_t longest_run = longest_file_run;  // at least 1
  std::uint64_t most_runs = most_file_runs;
};

// Walks the runs of a stream in order.
class RunCursor {
 public:
  explicit RunCursor(std::span<const std::uint8_t> stream,
                     std::int32_t longest_run = longest_file_run);
  // The next run, or false at the end of the stream.
  bool next(RasterRun& run) {
    if (at_ >= stream_.size()) return false;
    const std::uint8_t value = stream_[at_];
    const std::size_t limit = at_ + std::min(longest_run_, stream_.size() - at_);
    const std::size_t end = run_end(stream_.data(), at_ + 1, limit, value);
    run = RasterRun{value, static_cast<std::int32_t>(end - at_)};
    at_ = end;
    return true;
  }

 private:
  std::span<const std::uint8_t> stream_;
  std::size_t at_ = 0;
  std::size_t longest_run_;
};

std::uint64_t count_runs(std::span<const std::uint8_t> stream,
                         std::int32_t longest_run = longest_file_run);

// Where the encoder puts the raster file's fields, one call per field.
class RasterSink {
 public:
  virtual ~RasterSink() = default;
  virtual void write(std::span<const std::uint8_t> field) = 0;
};

// Hands the sink the count N, then for each run its value (1 byte) and its count (4 bytes):
// 1 + 2 × N calls. An empty stream gives N = 0 and no records. A stream with more runs than the
// count field can announce cannot be stored: the sink is given nothing and the result is false.
bool encode_raster(std::span<const std::uint8_t> stream, RasterSink& sink,
                   const RasterLimits& limits = {});

// The same for a sink of a known type, whose write() is then called directly: a raster file
// written to disk takes one call per field, tens of millions for a large detailed form.
template <class Sink>
bool encode_raster_to(std::span<const std::uint8_t> stream, Sink& sink,
                      const RasterLimits& limits = {}) {
  const std::uint64_t runs = count_runs(stream, limits.longest_run);
  if (runs > limits.most_runs || runs > most_file_runs) return false;
  sink.write(platform::machine::le32_bytes(static_cast<std::uint32_t>(runs)));
  RunCursor cursor(stream, limits.longest_run);
  for (RasterRun run; cursor.next(run);) {
    sink.write(std::span<const std::uint8_t>(&run.value, 1));
    sink.write(platform::machine::le32_bytes(static_cast<std::uint32_t>(run.count)));
  }
  return true;
}

// The whole raster file in memory (tests, tools, benchmarks); empty when encode_raster refuses.
std::vector<std::uint8_t> encode_raster_file(std::span<const std::uint8_t> stream,
                                             const RasterLimits& limits = {});

}  // namespace effect::store
