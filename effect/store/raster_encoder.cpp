#include "effect/store/raster_encoder.h"

#include <algorithm>
#include <cassert>

#include "platform/machine/little_endian.h"

namespace effect::store {
namespace {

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
  return encode_raster_to(stream, sink, limits);
}

std::vector<std::uint8_t> encode_raster_file(std::span<const std::uint8_t> stream,
                                             const RasterLimits& limits) {
  std::vector<std::uint8_t> bytes;
  VectorSink sink(bytes);
  if (!encode_raster(stream, sink, limits)) bytes.clear();
  return bytes;
}

}  // namespace effect::store
