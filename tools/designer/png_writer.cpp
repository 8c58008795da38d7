/*
 * Hands an unpadded RGB picture to libpng's simplified writer and turns a failed write into an
 * exception.
 */
#include "tools/designer/png_writer.h"

#include <png.h>

#include <cassert>

#include "tools/designer/designer_error.h"

namespace designer {

void write_png(const std::filesystem::path& path, const RgbPicture& picture) {
  assert(picture.rgb.size() == static_cast<std::size_t>(picture.width) * picture.height * 3);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB;
  // The stride is width * 3 because rows have no padding: 100 pixels take 300 bytes. The null
  // colour map fits a format without a palette.
  const int ok = png_image_write_to_file(&image, path.c_str(), 0, picture.rgb.data(),
                                         picture.width * 3, nullptr);
  const std::string message = image.message;
  png_image_free(&image);
  if (!ok) throw failure("cannot write " + path.string() + ": " + message);
}

}  // namespace designer
