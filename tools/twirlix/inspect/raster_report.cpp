/*
 * Measures a stored pair without building its picture, then words the findings as text.
 * inspect_pair takes the size first, then walks the raster records and sums their run lengths,
 * leaving the rest of each record unread. Both readers only move forward, so they must be fresh
 * when handed in. describe works from the finished report alone and touches no file.
 */
#include "tools/twirlix/inspect/raster_report.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "effect/store/raster_expander.h"
#include "effect/store/raster_run.h"
#include "platform/machine/little_endian.h"
#include "platform/surface.h"
#include "tools/common/command_line/counted.h"
#include "tools/twirlix/inspect/store_file_reader.h"

namespace tools::twirlix {
namespace {

using tools::common::counted;

// The two fields of a size file, width then height.
StoredSize stored_size_of(const std::uint8_t* fields) {
  // The low byte comes first: the bytes 40 01 F0 00 (hex) give 320 x 240.
  return StoredSize{platform::machine::load_le16(fields), platform::machine::load_le16(fields + 2)};
}

std::size_t read_some(StoreFileReader& in, std::uint8_t* buffer, std::size_t bytes) {
  return in.read(std::span<std::uint8_t>(buffer, bytes));
}

// Cuts its result at 511 characters, so it is used here for numbers only; the paths, which may be
// longer, are joined with + instead. The compiler does not check the values against the pattern,
// so their types have to match it.
std::string format(const char* pattern, auto... values) {
  char line[512];
  std::snprintf(line, sizeof line, pattern, values...);
  return line;
}

using ull = unsigned long long;

}  // namespace

// Reads from where the reader stands, so a second call on the same reader would not see these
// fields again.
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
  // Without a size, expected_bytes stays 0. decodes_whole() tests the size as well, so an empty
  // stream does not then pass for a match.
  if (report.size) {
    // Both factors are widened to 64 bits first, since two 16-bit fields can multiply to more than
    // an int holds.
    report.expected_bytes = platform::dib_stride(static_cast<std::uint64_t>(report.size->width)) *
                            static_cast<std::uint64_t>(report.size->height);
  }

  // The raster file: the count, then records in blocks, as the opening effect reads them, until
  // the announced ones are taken.
  std::array<std::uint8_t, effect::store::raster_block_bytes> block{};
  report.raster_file_bytes = raster_file.length();
  // On a short read run_count stays nullopt, which describe and decodes_whole() tell apart from a
  // count of 0.
  if (read_some(raster_file, block.data(), effect::store::raster_count_bytes) !=
      effect::store::raster_count_bytes) {
    return report;
  }
  report.run_count = platform::machine::load_le32(block.data());
  const std::uint64_t after_count = report.raster_file_bytes - effect::store::raster_count_bytes;
  // For example, a 17-byte file has 13 bytes after its count: 2 whole records and 3 stray bytes.
  report.records_in_file = after_count / effect::store::raster_record_bytes;
  report.trailing_bytes = after_count % effect::store::raster_record_bytes;
  // A partial record is not carried over into the next block, so the block size has to be a
  // multiple of the record size.
  while (report.records_taken < *report.run_count) {
    const std::size_t got = read_some(raster_file, block.data(), block.size());
    for (std::size_t at = 0;
         at + effect::store::raster_record_bytes <= got && report.records_taken < *report.run_count;
         at += effect::store::raster_record_bytes) {
      ++report.records_taken;
      // The count is read as signed: FF FF FF FF is -1, an empty run, not four billion bytes.
      const auto run = static_cast<std::int32_t>(platform::machine::load_le32(&block[at + 1]));
      if (run <= 0) {
        ++report.empty_runs;
      } else {
        // The sum cannot overflow: fewer than 2^32 runs of less than 2^31 bytes each stay below
        // 2^63.
        report.stream_bytes += static_cast<std::uint64_t>(run);
      }
    }
    // A short block means the end of the file. Without this stop, a count larger than the records
    // present would loop forever.
    if (got < block.size()) break;
  }
  // (a file that grew since it was opened)
  report.records_in_file = std::max(report.records_in_file, report.records_taken);
  return report;
}

std::string describe(const RasterReport& report, const std::string& size_path,
                     const std::string& raster_path) {
  std::string text;
  text += "size file:    " + size_path + ", " + counted(report.size_file_bytes, "byte") + "\n";
  if (report.size) {
    text += format("stored size:  %d x %d\n", report.size->width, report.size->height);
  } else {
    text += "stored size:  none (the file is shorter than 4 bytes: no stored image)\n";
  }
  text += "raster file:  " + raster_path + ", " + counted(report.raster_file_bytes, "byte") + "\n";
  // No record was read in this case, so there is no stream to describe.
  if (!report.run_count) {
    text += "runs:         none (the file is shorter than its 4-byte count)\n";
    text += "decodes whole: no\n";
    return text;
  }
  text += "runs:         " + std::to_string(*report.run_count) + " announced, " +
          counted(report.records_in_file, "record") + " in the file";
  if (report.trailing_bytes) text += " and " + counted(report.trailing_bytes, "stray byte");
  text += "\n";
  if (report.records_in_file > *report.run_count) {
    const std::uint64_t extra = report.records_in_file - *report.run_count;
    text += "              " +
            std::string(extra == 1 ? "the record" : "the " + counted(extra, "record")) +
            " after the announced ones " + (extra == 1 ? "is" : "are") + " ignored\n";
  }
  // Empty runs are only mentioned; they do not keep the pair from decoding whole.
  if (report.empty_runs) {
    text += "              " + counted(report.empty_runs, "run") +
            (report.empty_runs == 1 ? " has" : " have") + " a count of 0 or less and write" +
            (report.empty_runs == 1 ? "s" : "") + " nothing\n";
  }
  text += "stream:       " + counted(report.stream_bytes, "byte") + " from the runs";
  if (report.size) {
    // The cast is for %llu, as std::uint64_t may be unsigned long, a different type.
    text += format(", %llu expected for %d x %d (", (ull)report.expected_bytes, report.size->width,
                   report.size->height) +
            counted(platform::dib_stride(static_cast<std::uint64_t>(report.size->width)), "byte") +
            " a row)";
  }
  text += "\n";
  // The order of the tests matters: once a missing size is ruled out, only the two lengths can
  // differ, so neither subtraction below can wrap around. With 16 bytes expected, 15 give "the
  // last byte stays black" and 17 give "1 byte beyond the picture is cut".
  if (report.decodes_whole()) {
    text += "decodes whole: yes\n";
  } else if (!report.size) {
    text += "decodes whole: no (no stored size)\n";
  } else if (report.stream_bytes < report.expected_bytes) {
    const std::uint64_t short_by = report.expected_bytes - report.stream_bytes;
    text += "decodes whole: no (the last " +
            (short_by == 1 ? std::string("byte stays") : counted(short_by, "byte") + " stay") +
            " black)\n";
  } else {
    const std::uint64_t over_by = report.stream_bytes - report.expected_bytes;
    text += "decodes whole: no (" + counted(over_by, "byte") + " beyond the picture " +
            (over_by == 1 ? "is" : "are") + " cut)\n";
  }
  return text;
}

}  // namespace tools::twirlix
