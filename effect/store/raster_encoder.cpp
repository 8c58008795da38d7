#include "effect/store/raster_encoder.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>

#include "platform/machine/little_endian.h"

namespace effect::store {
namespace {

// The first position at or after `from` (and before `limit`) whose byte is not `value`, or `limit`.
// Flat forms have runs of thousands of bytes, so they are compared eight bytes at a time; detailed
// ones end after a byte or two, which the first test catches before any word is loaded.
std::size_t run_end(const std::uint8_t* bytes, std::size_t from, std::size_t limit,
                    std::uint8_t value) {
  std::size_t at = from;
  if (at < limit && bytes[at] != value) return at;
  const std::uint64_t pattern = 0x0101010101010101ull * value;
  while (limit - at >= sizeof(std::uint64_t)) {
    std::uint64_t word;
    std::memcpy(&word, bytes + at, sizeof word);
    const std::uint64_t differ = word ^ pattern;
    if (differ != 0) {
      const int bit = std::endian::native == std::endian::little ? std::countr_zero(differ)
                                                                 : std::countl_zero(differ);
      return at + static_cast<std::size_t>(bit / 8);
    }
    at += sizeof word;
  }
  while (at < limit && bytes[at] == value) ++at;
  return at;
}

class VectorSink : public RasterSink {
 public:
  explicit VectorSink(std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  void write(std::span<const std::uint8_t> field) override {
    bytes_.insert(bytes_.end(), field.begin(), field.end());
  }

 private:
  std::vector<std::uint8_t>& bytes_;
};

}  // namespace

RunCursor::RunCursor(std::span<const std::uint8_t> stream, std::int32_t longest_run)
    : stream_(stream), longest_run_(static_cast<std::size_t>(longest_run)) {
  assert(longest_run >= 1);
}

bool RunCursor::next(RasterRun& run) {
  if (at_ >= stream_.size()) return false;
  const std::uint8_t value = stream_[at_];
  const std::size_t limit = at_ + std::min(longest_run_, stream_.size() - at_);
  const std::size_t end = run_end(stream_.data(), at_ + 1, limit, value);
  run = RasterRun{value, static_cast<std::int32_t>(end - at_)};
  at_ = end;
  return true;
}

std::uint64_t count_runs(std::span<const std::uint8_t> stream, std::int32_t longest_run) {
  if (stream.empty()) return 0;
  // When no run can outgrow a record, a run starts wherever a byte differs from the one before:
  // a loop without branches, which the compiler turns into vector code.
  if (stream.size() <= static_cast<std::size_t>(longest_run)) {
    std::uint64_t starts = 1;
    for (std::size_t i = 1; i < stream.size(); ++i) starts += stream[i] != stream[i - 1];
    return starts;
  }
  RunCursor cursor(stream, longest_run);
  std::uint64_t runs = 0;
  for (RasterRun run; cursor.next(run);) ++runs;
  return runs;
}

bool encode_raster(std::span<const std::uint8_t> stream, RasterSink& sink,
                   const RasterLimits& limits) {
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

std::vector<std::uint8_t> encode_raster_file(std::span<const std::uint8_t> stream,
                                             const RasterLimits& limits) {
  std::vector<std::uint8_t> bytes;
  VectorSink sink(bytes);
  if (!encode_raster(stream, sink, limits)) bytes.clear();
  return bytes;
}

}  // namespace effect::store
