#include "effect/store/raster_expander.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "effect/store/raster_run.h"
#include "platform/machine/little_endian.h"

namespace effect::store {
namespace {

static_assert(raster_block_bytes % raster_record_bytes == 0);

// Expands whole records into [out, end) until the records or the room run out; the records taken.
// Detailed forms are mostly runs of one byte, which take one store each.
std::size_t expand_block(const std::uint8_t* record, std::size_t records, std::uint8_t*& out,
                         std::uint8_t* const end) {
  for (std::size_t i = 0; i < records; ++i, record += raster_record_bytes) {
    const auto count = static_cast<std::int32_t>(platform::machine::load_le32(record + 1));
    if (count == 1) {
      *out++ = record[0];
    } else if (count > 0) {
      const std::size_t bytes =
          std::min(static_cast<std::size_t>(count), static_cast<std::size_t>(end - out));
      std::memset(out, record[0], bytes);
      out += bytes;
    }
    if (out == end) return i + 1;  // a run that would cross the end is cut there
  }
  return records;
}

}  // namespace

std::optional<std::uint32_t> read_run_count(ByteSource& source) {
  std::array<std::uint8_t, raster_count_bytes> field{};
  if (source.read(field) != field.size()) return std::nullopt;
  return platform::machine::load_le32(field.data());
}

RasterExpansion expand_raster_records(ByteSource& source, std::uint32_t run_count,
                                      std::span<std::uint8_t> pixels) {
  std::array<std::uint8_t, raster_block_bytes> block{};
  std::uint8_t* const begin = pixels.data();
  std::uint8_t* const end = begin + pixels.size();
  std::uint8_t* out = begin;
  std::uint32_t taken = 0;
  // Once the buffer is full, later records could only write nothing or overrun it; neither needs
  // the rest of the file, which a hostile one could make as long as it likes.
  while (taken != run_count && out != end) {
    // A source never reports more than it was asked for; the clamp keeps a faulty one in bounds.
    const std::size_t got = std::min(source.read(block), block.size());
    const std::size_t records = std::min<std::size_t>(got / raster_record_bytes, run_count - taken);
    taken += static_cast<std::uint32_t>(expand_block(block.data(), records, out, end));
    if (got < block.size()) break;
  }
  const auto written = static_cast<std::size_t>(out - begin);
  return RasterExpansion{taken, written == pixels.size(), written};
}

bool decode_raster_file(std::span<const std::uint8_t> file, std::span<std::uint8_t> pixels) {
  MemoryByteSource source(file);
  const std::optional<std::uint32_t> run_count = read_run_count(source);
  if (!run_count) return false;
  expand_raster_records(source, *run_count, pixels);
  return true;
}

}  // namespace effect::store
