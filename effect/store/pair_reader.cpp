#include "effect/store/pair_reader.h"

#include <array>
#include <cstring>

#include "effect/store/file_path.h"
#include "effect/store/raster_expander.h"
#include "effect/store/size_file.h"
#include "platform/stored_pair.h"
#include "platform/why_report.h"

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

std::string size_text(std::int64_t width, std::int64_t height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

// Says why there is no stored pair to play, when someone listens, and gives none.
std::nullopt_t none(const std::string& why) {
  platform::report_why("the opening plays nothing: " + why);
  return std::nullopt;
}

std::string names_of(const std::string& raster_name, const std::string& size_name) {
  return "'" + raster_name + "' and '" + size_name + "'";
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
    if (!raster_path || !size_path) {
      return none(temp_dir.empty() ? "there is no private temporary directory to keep a stored "
                                     "pair in"
                                   : "the file names " + names_of(raster_name, size_name) +
                                         " name no file inside " + temp_dir);
    }
    if (!pair_file_exists(raster_path) || !pair_file_exists(size_path)) {
      return none("no stored pair yet (" + names_of(raster_name, size_name) + " in " + temp_dir +
                  "): the first closing at this size stores it");
    }
    // Both files are opened before either is read; from here every return closes them in order.
    PairFile raster(raster_path, platform::of_read);
    PairFile size(size_path, platform::of_read);
    opened.emplace(PairReader(std::move(raster), std::move(size)));
    // Windows (Wine at least) cannot rename a new file over one a reader holds open; the writer
    // then replaces it in place (ReplaceFileW), so there the lock lasts until the files close.
    if (lock_until_closed) opened->lock_ = std::move(read);
  }
  PairReader& reader = *opened;
  if (!reader.raster_.is_open() || !reader.size_.is_open())
    return none("the stored pair " + names_of(raster_name, size_name) + " cannot be opened");

  const std::optional<std::uint16_t> stored_width = read_size_field(reader.size_);
  const std::optional<std::uint16_t> stored_height =
      stored_width ? read_size_field(reader.size_) : std::nullopt;
  if (!stored_height) return none("the size file '" + size_name + "' is shorter than its 4 bytes");
  if (!stored_size_matches(*stored_width, *stored_height, width, height)) {
    return none("the size changed: the stored picture is " +
                size_text(*stored_width, *stored_height) + ", the form is now " +
                size_text(width, height) + " (the next closing stores it at this size)");
  }

  FileByteSource source(reader.raster_);
  const std::optional<std::uint32_t> run_count = read_run_count(source);
  if (!run_count) return none("the raster file '" + raster_name + "' is shorter than its count");
  reader.run_count_ = *run_count;
  return opened;
}

void PairReader::decode(Bitmap24& pixels) {
  FileByteSource source(raster_);
  const RasterExpansion expanded =
      expand_raster_records(source, run_count_, {pixels.data(), pixels.size_bytes()});
  if (expanded.written < pixels.size_bytes())
    std::memset(pixels.data() + expanded.written, 0, pixels.size_bytes() - expanded.written);
  // It plays, but not the picture that was stored: the records belong to a picture of another
  // shape, or the file lost its end.
  if (!expanded.full) {
    platform::report_why("the stored raster does not fill the " +
                         size_text(pixels.width(), pixels.height()) +
                         " picture its size file gives (another shape, or a file cut short): the "
                         "opening plays what it holds, black beyond");
  }
}

void PairReader::close() {
  raster_.close();
  size_.close();
  lock_.reset();
}

}  // namespace effect::store
