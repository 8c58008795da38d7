#include "effect/store/pair_writer.h"

#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "effect/form_edges.h"
#include "effect/handle_guard.h"
#include "effect/section_transfer.h"
#include "effect/store/file_path.h"
#include "effect/store/pair_file.h"
#include "effect/store/raster_encoder.h"
#include "effect/store/size_file.h"
#include "platform/kept_memory.h"
#include "platform/stored_pair.h"
#include "platform/why_report.h"

namespace {

using effect::Bitmap24;

// The form's rectangle copied from the screen into a capture section, which is then swapped for
// a spare one so that its rows can be read. Everything it made is released in release(), once,
// or by the destructor when an exception leaves first.
class FormCapture {
 public:
  FormCapture(std::int32_t width, std::int32_t height, std::int32_t left, std::int32_t top)
      : FormCapture(width, height) {
    screen_.reset(platform::GetDC(nullptr));
    memory_.reset(platform::CreateCompatibleDC(screen_.get()));
    capture_.reset(effect::make_section(memory_.get(), width, height));
    spare_.reset(effect::make_section(memory_.get(), width, height));
    platform::SelectObject(memory_.get(), capture_.get());
    copied_ = platform::BitBlt(memory_.get(), 0, 0, width, height, screen_.get(), left, top,
                               platform::srccopy) != 0;
    // Rows of a bitmap still selected into a context cannot be read.
    platform::SelectObject(memory_.get(), spare_.get());
  }
  ~FormCapture() { release(); }
  FormCapture(const FormCapture&) = delete;
  FormCapture& operator=(const FormCapture&) = delete;

  // The captured rows in a buffer of the form's size from the kept memory; rows the transfer
  // leaves out are zero.
  // A form of no width or height gives an empty buffer. nullopt when no buffer of that size can be
  // had, or when the capture did not happen (the copy from the screen or the transfer of its rows
  // failed, as when the display is lost): then there is no picture to store, and a zero buffer
  // would only be a black picture made up in its place.
  std::optional<Bitmap24> read_pixels() const {
    std::optional<Bitmap24> pixels;
    try {
      pixels.emplace(platform::kept_surface(width_, height_));
    } catch (const std::bad_alloc&) {
      return std::nullopt;
    } catch (const std::length_error&) {
      return std::nullopt;
    }
    if (pixels->empty()) return pixels;
    // The scan-line window moves every row but one.
    const int rows = effect::read_rows_over(memory_.get(), capture_.get(), *pixels);
    if (!copied_ || rows < height_ - 1) return std::nullopt;
    return pixels;
  }

  // The screen context first, then the memory context, then the sections (none is selected once
  // their context is gone).
  void release() {
    screen_.reset();
    memory_.reset();
    capture_.reset();
    spare_.reset();
  }

 private:
  // Makes nothing: once it has run, the destructor releases what the other constructor made
  // before an exception left it.
  FormCapture(std::int32_t width, std::int32_t height) : width_(width), height_(height) {}

  const std::int32_t width_;
  const std::int32_t height_;
  bool copied_ = false;
  effect::ScreenDC screen_;
  effect::OwnedDC memory_;
  effect::OwnedBitmap capture_;
  effect::OwnedBitmap spare_;
};

// Each field of the raster file goes out in a write call of its own.
// The file's handle is kept here, in the encoder's own frame, rather than read from the file for
// every field.
class FileSink {
 public:
  explicit FileSink(const effect::store::PairFile& file) : file_(file.handle()) {}
  void write(std::span<const std::uint8_t> field) { effect::store::write_field(file_, field); }

 private:
  const platform::HFILE file_;
};

// Two files of the pair, closed raster file first, also when an exception leaves early.
struct CreatedFiles {
  effect::store::PairFile raster;
  effect::store::PairFile size;
  ~CreatedFiles() { close(); }
  void close() {
    raster.close();
    size.close();
  }
};

void stores_nothing(const std::string& why) {
  platform::report_why("the closing stores nothing (the old pair stays): " + why);
}

}  // namespace

namespace effect::store {

void write_pair(const PairNames& names, const FormRect& form) {
  if (!edges_fit_or_report(form, "storing the picture")) return;
  // Both files change as one: until the change is made, what is written is only staged, and a
  // reader finds the old pair (platform/stored_pair.h).
  platform::PairChange change(names.temp_dir);
  // Creating a file leaves the old one as it is until the new one takes its place whole.
  constexpr platform::UINT create = platform::of_create | platform::of_write;
  CreatedFiles files{PairFile(pair_file_path(names.temp_dir, names.raster_name), create),
                     PairFile(pair_file_path(names.temp_dir, names.size_name), create)};

  files.size.write(size_field(form.width));
  files.size.write(size_field(form.height));

  // Without a raster file there is nowhere to put the picture, so it is not taken, and the size
  // alone is not stored either: it would pair with another form's raster.
  bool stored = files.raster.is_open() && files.size.is_open();
  if (!stored) {
    stores_nothing(names.temp_dir.empty()
                       ? "there is no private temporary directory to keep it in"
                       : "the file '" +
                             (files.raster.is_open() ? names.size_name : names.raster_name) +
                             "' cannot be made in " + names.temp_dir);
  }
  if (files.raster.is_open()) {
    FormCapture capture(form.width, form.height, form.left, form.top);
    std::optional<Bitmap24> pixels = capture.read_pixels();
    if (pixels) {
      // A picture with more runs than the count field can hold is not stored, rather than a
      // count that lies.
      FileSink sink(files.raster);
      const bool encoded = encode_raster_to({pixels->data(), pixels->size_bytes()}, sink);
      if (!encoded) stores_nothing("the picture has more runs than the raster's count can hold");
      stored = encoded && stored;
      platform::give_kept_surface(*pixels);
    } else {
      // No capture, nothing made up in its place.
      stores_nothing("the capture of the form's " + std::to_string(form.width) + " x " +
                     std::to_string(form.height) + " rectangle at " + std::to_string(form.left) +
                     "," + std::to_string(form.top) +
                     " failed (the display lost, or no memory for the picture)");
      stored = false;
    }
    capture.release();
  }

  files.close();
  if (stored) change.commit();
}

}  // namespace effect::store
