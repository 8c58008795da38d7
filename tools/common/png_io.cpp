/*
 * Moves pixels between PNG files and Surfaces. Both directions describe the picture in a png_image
 * owned by a PngImage and hand libpng the Surface's own rows and stride, so no second pixel buffer
 * is needed. A libpng failure becomes an exception carrying its message.
 */
#include "tools/common/png_io.h"

#include <png.h>

#include <cstring>

#include "tools/common/replacing_file.h"
#include "tools/common/tool_error.h"

namespace tools::common {
namespace {

// Frees what libpng holds for an image on every path, including the error returns.
class PngImage {
 public:
  PngImage() {
    // libpng expects a zeroed structure with the version set before its first call; a null opaque
    // pointer also lets the destructor run when nothing was read.
    std::memset(&image_, 0, sizeof image_);
    image_.version = PNG_IMAGE_VERSION;
  }
  ~PngImage() { png_image_free(&image_); }
  // A copy would share the opaque pointer, and both destructors would free it.
  PngImage(const PngImage&) = delete;
  PngImage& operator=(const PngImage&) = delete;
  png_image& get() { return image_; }

 private:
  png_image image_;
};

std::string picture_size(unsigned width, unsigned height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

}  // namespace

platform::Surface read_png(const std::string& path, const std::string& what) {
  PngImage holder;
  png_image& image = holder.get();
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    throw failure("cannot read the " + what + " '" + path + "': " + image.message);
  }
  // The product is checked too, because two allowed sides can exceed the total: 8192 x 4096 is
  // exactly 1 << 25 and passes, 16384 x 2049 does not.
  if (image.width == 0 || image.height == 0 || image.width > kMaxPictureSide ||
      image.height > kMaxPictureSide ||
      static_cast<long long>(image.width) * image.height > kMaxPicturePixels) {
    throw failure("the " + what + " '" + path + "' is " + picture_size(image.width, image.height) +
                  "; pictures up to " + std::to_string(kMaxPictureSide) + " pixels a side and " +
                  std::to_string(kMaxPicturePixels) + " pixels in all are accepted");
  }
  // Set after the header is read, which stores the file's own format here; the change makes libpng
  // convert while decoding.
  image.format = PNG_FORMAT_BGR;
  platform::Surface picture(static_cast<int>(image.width), static_cast<int>(image.height));
  // With a null background libpng blends transparent pixels onto what the buffer already holds, so
  // showing them over black depends on the Surface starting out zeroed.
  if (!png_image_finish_read(&image, nullptr, picture.data(),
                             static_cast<png_int_32>(picture.stride()), nullptr)) {
    throw failure("the " + what + " '" + path + "' is damaged: " + image.message);
  }
  return picture;
}

void write_png(const std::string& path, const platform::Surface& picture) {
  PngImage holder;
  png_image& image = holder.get();
  image.width = static_cast<png_uint_32>(picture.width());
  image.height = static_cast<png_uint_32>(picture.height());
  image.format = PNG_FORMAT_BGR;
  // Checked before the ReplacingFile exists, so an empty picture leaves no temporary file behind.
  if (picture.empty()) throw failure("cannot write '" + path + "': the picture is empty");
  ReplacingFile file(path);
  if (!png_image_write_to_stdio(&image, file.stream(), 0, picture.data(),
                                static_cast<png_int_32>(picture.stride()), nullptr))
    file.fail(image.message);
  file.commit();
}

}  // namespace tools::common
