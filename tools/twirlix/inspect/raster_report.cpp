#include "tools/twirlix/inspect/raster_report.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "effect/store/raster_expander.h"
#include "effect/store/raster_run.h"
#include "platform/machine/little_endian.h"
#include "platform/surface.h"
#include "tools/twirlix/inspect/store_file_reader.h"

namespace tools::twirlix {
namespace {

// The two fields of a size file, width then height.
StoredSize stored_size_of(const std::uint8_t* fields) {
  return StoredSize{platform::machine::load_le16(fields), platform::machine::load_le16(fields + 2)};
}

std::size_t read_some(StoreFileReader& in, std::uint8_t* buffer, std::size_t bytes) {
  return in.read(std::span<std::uint8_t>(buffer, bytes));
}

std::string format(const char* pattern, auto... values) {
  char line[512];
  std::snprintf(line, sizeof line, pattern, values...);
  return line;
}

using ull = unsigned long long;

}  // namespace

std::optional<StoredSize> read_stored_size(StoreFileReader& size_file) {
  std::array<std::uint8_t, 4> field{};
  if (read_some(size_file, field.data(), field.size()) != field.size()) return std::nullopt;
  return stored_size_of(field.data());
}

RasterReport inspect_pair(StoreFileReader& size_file, StoreFileReader& raster_file) {
  RasterReport report;
  // The size file: its two fields; whatever follows them is counted, not read.
  report.size = read_stored_size(size_file);
  report.size_file_bytes = size_file.length();
  if (report.size) {
    report.expected_bytes = platform::dib_stride(static_cast<std::uint64_t>(report.size->width)) *
                            static_cast<std::uint64_t>(report.size->height);
  }

  // The raster file: the count, then records in blocks, as the opening effect reads them, until
  // the announced ones are taken.
  std::array<std::uint8_t, effect::store::raster_block_bytes> block{};
  report.raster_file_bytes = raster_file.length();
  if (read_some(raster_file, block.data(), effect::store::raster_count_bytes) !=
      effect::store::raster_count_bytes) {
    return report;
  }
  report.run_count = platform::machine::load_le32(block.data());
  const std::uint64_t after_count = report.raster_file_bytes - effect::store::raster_count_bytes;
  report.records_in_file = after_count / effect::store::raster_record_bytes;
  report.trailing_bytes = after_count % effect::store::raster_record_bytes;
  while (report.records_taken < *report.run_count) {
    const std::size_t got = read_some(raster_file, block.data(), block.size());
    for (std::size_t at = 0;
         at + effect::store::raster_record_bytes <= got && report.records_taken < *report.run_count;
         at += effect::store::raster_record_bytes) {
      ++report.records_taken;
      const auto run = static_cast<std::int32_t>(platform::machine::load_le32(&block[at + 1]));
      if (run <= 0) {
        ++report.empty_runs;
      } else {
        report.stream_bytes += static_cast<std::uint64_t>(run);
      }
    }
    if (got < block.size()) break;
  }
  // (a file that grew since it was opened)
  report.records_in_file = std::max(report.records_in_file, report.records_taken);
  return report;
}

std::string describe(const RasterReport& report, const std::string& size_path,
                     const std::string& raster_path) {
  std::string text;
  text += format("size file:    %s, %llu bytes\n", size_path.c_str(), (ull)report.size_file_bytes);
  if (report.size) {
    text += format("stored size:  %d x %d\n", report.size->width, report.size->height);
  } else {
    text += "stored size:  none (the file is shorter than 4 bytes: no stored image)\n";
  }
  text +=
      format("raster file:  %s, %llu bytes\n", raster_path.c_str(), (ull)report.raster_file_bytes);
  if (!report.run_count) {
    text += "runs:         none (the file is shorter than its 4-byte count)\n";
    text += "decodes whole: no\n";
    return text;
  }
  text += format("runs:         %u announced, %llu records in the file", *report.run_count,
                 (ull)report.records_in_file);
  if (report.trailing_bytes) text += format(" and %llu stray bytes", (ull)report.trailing_bytes);
  text += "\n";
  if (report.records_in_file > *report.run_count) {
    text += format("              the %llu records after the announced ones are ignored\n",
                   (ull)(report.records_in_file - *report.run_count));
  }
  if (report.empty_runs) {
    text += format("              %llu runs have a count of 0 or less and write nothing\n",
                   (ull)report.empty_runs);
  }
  text += format("stream:       %llu bytes from the runs", (ull)report.stream_bytes);
  if (report.size) {
    text += format(", %llu expected for %d x %d (%llu bytes a row)", (ull)report.expected_bytes,
                   report.size->width, report.size->height,
                   (ull)platform::dib_stride(static_cast<std::uint64_t>(report.size->width)));
  }
  text += "\n";
  if (report.decodes_whole()) {
    text += "decodes whole: yes\n";
  } else if (!report.size) {
    text += "decodes whole: no (no stored size)\n";
  } else if (report.stream_bytes < report.expected_bytes) {
    text += format("decodes whole: no (the last %llu bytes stay black)\n",
                   (ull)(report.expected_bytes - report.stream_bytes));
  } else {
    text += format("decodes whole: no (%llu bytes beyond the picture are cut)\n",
                   (ull)(report.stream_bytes - report.expected_bytes));
  }
  return text;
}

}  // namespace tools::twirlix
