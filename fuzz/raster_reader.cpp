// Fuzzes the raster reader with any raster file content and any form size up to 128 × 128.
//
// Input: a 5-byte header, then the raster file's bytes.
//   byte 0    bit 0-1: the size file: 0 and 3 match the form, 1 is one row off, 2 is cut short
//             (to bytes 1-2 modulo 4); bit 2: go through the files and PairReader as well
//   bytes 1-4 form width and height, each a little-endian 16-bit value modulo 129
// The expander must decode exactly what a plain record-by-record reference gives, in bounds, and
// what it decodes must survive the encoder and the expander unchanged. Through the files, the
// reader must find an image exactly when the size file matches and the count is there, decode
// the same bytes, and leave no handle open.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "effect/Bitmap24.h"
#include "effect/store/pair_reader.h"
#include "effect/store/raster_encoder.h"
#include "effect/store/raster_expander.h"
#include "effect/store/size_file.h"
#include "platform/layer.h"
#include "platform/machine/little_endian.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "raster reader fuzz: %s\n", what);
  std::abort();
}

// Every record after the count, in order, with nothing of the reader's block reading.
Bytes reference_decode(std::span<const std::uint8_t> file, std::size_t size) {
  Bytes pixels(size, 0);
  if (file.size() < 4) return pixels;
  const std::uint32_t run_count = platform::machine::load_le32(file.data());
  std::size_t at = 0;
  for (std::size_t k = 0; k < run_count && 4 + 5 * k + 5 <= file.size(); ++k) {
    const std::uint8_t* record = file.data() + 4 + 5 * k;
    const auto count = static_cast<std::int32_t>(platform::machine::load_le32(record + 1));
    for (std::int32_t i = 0; i < count && at < size; ++i) pixels[at++] = record[0];
  }
  return pixels;
}

// A private directory for the files, made on first use and removed when the fuzzer exits.
class PrivateDir {
 public:
  PrivateDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "twirlix-fuzz-XXXXXX").string();
    check(::mkdtemp(pattern.data()) != nullptr, "mkdtemp failed");
    path_ = pattern;
  }
  ~PrivateDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

const std::string& private_dir() {
  static const PrivateDir dir;
  return dir.path();
}

void write_file(const std::string& path, std::span<const std::uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

void check_files(std::span<const std::uint8_t> raster, std::uint8_t size_mode, std::uint8_t cut,
                 int width, int height, const Bytes& expected) {
  const auto size = effect::store::size_file_bytes(width, size_mode == 1 ? height + 1 : height);
  const std::size_t size_length = size_mode == 2 ? cut % 4 : size.size();
  write_file(private_dir() + "/Rastr.rrr", raster);
  write_file(private_dir() + "/Size.sss", std::span(size).first(size_length));

  const bool stored = size_mode != 1 && size_mode != 2 && raster.size() >= 4;
  {
    std::optional<effect::store::PairReader> reader = effect::store::PairReader::open(
        private_dir() + "/", "Rastr.rrr", "Size.sss", width, height);
    check(reader.has_value() == stored, "stored image found or missed wrongly");
    if (reader) {
      effect::Bitmap24 pixels(width, height);
      reader->decode(pixels);
      check(std::equal(expected.begin(), expected.end(), pixels.data()),
            "file reader decodes other bytes than the reference");
    }
  }
  check(platform::live_handles() == platform::LiveHandles{}, "handles left open");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t length) {
  if (length < 5) return 0;
  const std::uint8_t flags = data[0];
  const int width = platform::machine::load_le16(data + 1) % 129;
  const int height = platform::machine::load_le16(data + 3) % 129;
  const std::span<const std::uint8_t> raster(data + 5, length - 5);

  effect::Bitmap24 pixels(width, height);
  const std::span<std::uint8_t> buffer(pixels.data(), pixels.size_bytes());
  const Bytes expected = reference_decode(raster, buffer.size());
  const bool decoded = effect::store::decode_raster_file(raster, buffer);
  check(decoded == (raster.size() >= 4), "count read wrongly");
  check(std::equal(expected.begin(), expected.end(), buffer.begin()),
        "expander differs from the reference");

  const Bytes again = effect::store::encode_raster_file(buffer);
  effect::Bitmap24 round_trip(width, height);
  check(effect::store::decode_raster_file(again, {round_trip.data(), round_trip.size_bytes()}),
        "encoded file unreadable");
  check(round_trip == pixels, "round trip changed the bytes");

  if (flags & 4) check_files(raster, flags & 3, data[1], width, height, expected);
  return 0;
}
