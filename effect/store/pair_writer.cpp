#include "effect/store/pair_writer.h"

#include <new>
#include <optional>
#include <stdexcept>
#include <utility>

#include "effect/dib_rows.h"
#include "effect/handle_guard.h"
#include "effect/store/file_path.h"
#include "effect/store/pair_file.h"
#include "effect/store/raster_encoder.h"
#include "effect/store/size_file.h"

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
    platform::BitBlt(memory_.get(), 0, 0, width, height, screen_.get(), left, top,
                     platform::srccopy);
    // Rows of a bitmap still selected into a context cannot be read.
    platform::SelectObject(memory_.get(), spare_.get());
  }
  ~FormCapture() { release(); }
  FormCapture(const FormCapture&) = delete;
  FormCapture& operator=(const FormCapture&) = delete;

  // The captured rows in a zero buffer of the form's size; rows the transfer leaves out stay zero.
  // A form of no width or height gives an empty buffer. nullopt when no buffer of that size can be
  // had: then there is no picture to store.
  std::optional<Bitmap24> read_pixels() const {
    std::optional<Bitmap24> pixels;
    try {
      pixels.emplace(width_, height_);
    } catch (const std::bad_alloc&) {
      return std::nullopt;
    } catch (const std::length_error&) {
      return std::nullopt;
    }
    if (!pixels->empty()) effect::read_rows(memory_.get(), capture_.get(), *pixels);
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
  effect::ScreenDC screen_;
  effect::OwnedDC memory_;
  effect::OwnedBitmap capture_;
  effect::OwnedBitmap spare_;
};

// Each field of the raster file goes out in a write call of its own.
class FileSink : public effect::store::RasterSink {
 public:
  explicit FileSink(effect::store::PairFile& file) : file_(file) {}
  void write(std::span<const std::uint8_t> field) override { file_.write(field); }

 private:
  effect::store::PairFile& file_;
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

}  // namespace

namespace effect::store {

void write_pair(const PairNames& names, const FormRect& form) {
  // Creating a file cuts an existing one to length 0, whatever comes after.
  constexpr platform::UINT create = platform::of_create | platform::of_write;
  CreatedFiles files{PairFile(pair_file_path(names.temp_dir, names.raster_name), create),
                     PairFile(pair_file_path(names.temp_dir, names.size_name), create)};

  files.size.write(size_field(form.width));
  files.size.write(size_field(form.height));

  // Without a raster file there is nowhere to put the picture, so it is not taken.
  if (files.raster.is_open()) {
    FormCapture capture(form.width, form.height, form.left, form.top);
    if (const std::optional<Bitmap24> pixels = capture.read_pixels()) {
      // A picture with more runs than the count field can hold leaves the file empty, which the
      // reader takes as no stored pair, rather than a count that lies.
      FileSink sink(files.raster);
      encode_raster({pixels->data(), pixels->size_bytes()}, sink);
    }
    capture.release();
  }

  files.close();
}

}  // namespace effect::store
