#include "effect/store/pair_reader.h"

#include <array>
#include <cstring>

#include "effect/store/file_path.h"
#include "effect/store/raster_expander.h"
#include "effect/store/size_file.h"
#include "platform/stored_pair.h"

namespace effect::store {
namespace {

#ifdef _WIN32
constexpr bool lock_until_closed = true;
#else
constexpr bool lock_until_closed = false;  // a rename leaves an open file as it was
#endif

// One field of the size file, read on its own as the file's two fields always are.
std::optional<std::uint16_t> read_size_field(PairFile& size) {
  SizeField field{};
  if (size.read(field) != field.size()) return std::nullopt;
  return size_field_value(field);
}

}  // namespace

std::optional<PairReader> PairReader::open(const std::string& temp_dir,
                                           const std::string& raster_name,
                                           const std::string& size_name, std::int32_t width,
                                           std::int32_t height) {
  const std::optional<std::string> raster_path = pair_file_path(temp_dir, raster_name);
  const std::optional<std::string> size_path = pair_file_path(temp_dir, size_name);
  // While the store is locked for reading no change is half-made; once both files are open they
  // keep what they hold, whatever a later change puts in their place. A store that cannot be
  // locked holds no pair one could trust.
  std::optional<PairReader> opened;
  {
    auto read = std::make_unique<platform::PairRead>(temp_dir);
    if (!read->locked()) return std::nullopt;
    if (!pair_file_exists(raster_path) || !pair_file_exists(size_path)) return std::nullopt;
    // Both files are opened before either is read; from here every return closes them in order.
    PairFile raster(raster_path, platform::of_read);
    PairFile size(size_path, platform::of_read);
    opened.emplace(PairReader(std::move(raster), std::move(size)));
    // Windows (Wine at least) cannot rename a new file over one a reader holds open; the writer
    // then replaces it in place (ReplaceFileW), so there the lock lasts until the files close.
    if (lock_until_closed) opened->lock_ = std::move(read);
  }
  PairReader& reader = *opened;
  if (!reader.raster_.is_open() || !reader.size_.is_open()) return std::nullopt;

  const std::optional<std::uint16_t> stored_width = read_size_field(reader.size_);
  if (!stored_width) return std::nullopt;
  const std::optional<std::uint16_t> stored_height = read_size_field(reader.size_);
  if (!stored_height) return std::nullopt;
  if (!stored_size_matches(*stored_width, *stored_height, width, height)) return std::nullopt;

  FileByteSource source(reader.raster_);
  const std::optional<std::uint32_t> run_count = read_run_count(source);
  if (!run_count) return std::nullopt;
  reader.run_count_ = *run_count;
  return opened;
}

void PairReader::decode(Bitmap24& pixels) {
  FileByteSource source(raster_);
  const RasterExpansion expanded =
      expand_raster_records(source, run_count_, {pixels.data(), pixels.size_bytes()});
  if (expanded.written < pixels.size_bytes())
    std::memset(pixels.data() + expanded.written, 0, pixels.size_bytes() - expanded.written);
}

void PairReader::close() {
  raster_.close();
  size_.close();
  lock_.reset();
}

}  // namespace effect::store
