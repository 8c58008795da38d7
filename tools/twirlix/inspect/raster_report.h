// RasterReport: what a stored raster and size file pair holds, as `twirlix raster info` shows
// it: the stored size, the run count and the records really in the file, the length of the
// pixel stream the runs give against the length the stored size needs, and whether the pair
// decodes whole (the runs fill the stream exactly; nothing is cut, nothing left black).
// The file is read in blocks, so a large or hostile file costs no more memory than a small one,
// and only up to the announced records: what lies after them is counted from the file's length.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tools::twirlix {

class StoreFileReader;

struct StoredSize {
  int width = 0;
  int height = 0;
};

// The two 16-bit fields of a size file; nullopt when it is shorter than 4 bytes.
std::optional<StoredSize> read_stored_size(StoreFileReader& size_file);

struct RasterReport {
  std::uint64_t size_file_bytes = 0;
  std::optional<StoredSize> size;
  std::uint64_t raster_file_bytes = 0;
  std::optional<std::uint32_t> run_count;  // nullopt: the file is shorter than its count
  std::uint64_t records_in_file = 0;       // whole 5-byte records after the count
  std::uint64_t trailing_bytes = 0;        // a partial record at the end
  std::uint64_t records_taken = 0;         // min(run count, records in the file)
  std::uint64_t empty_runs = 0;            // taken records with a count of 0 or less
  std::uint64_t stream_bytes = 0;          // the bytes the taken runs give
  std::uint64_t expected_bytes = 0;        // stride × height for the stored size

  bool decodes_whole() const { return size && run_count && stream_bytes == expected_bytes; }
};

RasterReport inspect_pair(StoreFileReader& size_file, StoreFileReader& raster_file);

// The report as `raster info` prints it, several lines.
std::string describe(const RasterReport& report, const std::string& size_path,
                     const std::string& raster_path);

}  // namespace tools::twirlix
