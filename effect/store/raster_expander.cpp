#include "effect/store/raster_expander.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "effect/store/raster_run.h"
#include "platform/machine/little_endian.h"

namespace effect::store {
namespace {

static_assert(raster_block_bytes % raster_record_bytes == 0);

// Where the next run goes; a run that would cross the end of the buffer is cut there.
class RunWriter {
 public:
  explicit RunWriter(std::span<std::uint8_t> pixels) : pixels_(pixels) {}

  void put(std::uint8_t value, std::int32_t count) {
    if (count <= 0) return;
    const std::size_t room = pixels_.size() - at_;
    const std::size_t bytes = std::min(static_cast<std::size_t>(count), room);
    if (bytes == 1) {
      pixels_[at_] = value;  // detailed forms are mostly runs of one byte
    } else if (bytes != 0) {
      std::memset(pixels_.data() + at_, value, bytes);
    }
    at_ += bytes;
  }

  bool full() const { return at_ == pixels_.size(); }

 private:
  std::span<std::uint8_t> pixels_;
  std::size_t at_ = 0;
};

}  // namespace

std::optional<std::uint32_t> read_run_count(ByteSource& source) {
  std::array<std::uint8_t, raster_count_bytes> field{};
  if (source.read(field) != field.size()) return std::nullopt;
  return platform::machine::load_le32(field.data());
}

RasterExpansion expand_raster_records(ByteSource& source, std::uint32_t run_count,
                                      std::span<std::uint8_t> pixels) {
  std::array<std::uint8_t, raster_block_bytes> block{};
  RunWriter writer(pixels);
  std::uint32_t taken = 0;
  // Once the buffer is full, later records could only write nothing or overrun it; neither needs
  // the rest of the file, which a hostile one could make as long as it likes.
  const auto done = [&] { return taken == run_count || writer.full(); };
  while (!done()) {
    // A source never reports more than it was asked for; the clamp keeps a faulty one in bounds.
    const std::size_t got = std::min(source.read(block), block.size());
    for (std::size_t at = 0; at + raster_record_bytes <= got && !done();
         at += raster_record_bytes, ++taken) {
      writer.put(block[at],
                 static_cast<std::int32_t>(platform::machine::load_le32(&block[at + 1])));
    }
    if (got < block.size()) break;
  }
  return RasterExpansion{taken, writer.full()};
}

bool decode_raster_file(std::span<const std::uint8_t> file, std::span<std::uint8_t> pixels) {
  MemoryByteSource source(file);
  const std::optional<std::uint32_t> run_count = read_run_count(source);
  if (!run_count) return false;
  expand_raster_records(source, *run_count, pixels);
  return true;
}

}  // namespace effect::store
