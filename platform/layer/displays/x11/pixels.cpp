/*
 * Converts between the 4-byte pixel words of an XImage and the 3-byte pixels of a Surface, one row
 * at a time. The converters do not check the image's layout, so pixel_format_supported has to have
 * accepted the screen first. Both directions take the rectangle's size from the image, and the
 * Surface must hold that many pixels from (x, y) on.
 */
#include "platform/layer/displays/x11/pixels.h"

#include <X11/Xutil.h>

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/pixel_rows/word_conversion.h"

namespace platform::layer::x11 {
namespace {

constexpr unsigned long red_mask = 0xff0000;
constexpr unsigned long green_mask = 0x00ff00;
constexpr unsigned long blue_mask = 0x0000ff;

pixel_rows::WordOrder word_order(const XImage& image) {
  return image.byte_order == LSBFirst ? pixel_rows::WordOrder::blue_first
                                      : pixel_rows::WordOrder::blue_last;
}

// The image's row `row`: its pixels' words, without the padding after them.
std::span<std::uint8_t> image_row(const XImage& image, int row) {
  // Rows lie bytes_per_line apart, which can be more than 4 * width, so the offset must not be
  // computed from the width.
  auto* data = reinterpret_cast<std::uint8_t*>(image.data) +
               static_cast<std::size_t>(row) * static_cast<std::size_t>(image.bytes_per_line);
  return {data, 4 * static_cast<std::size_t>(image.width)};
}

// The image's width of pixels from column x of a surface's row.
template <class Byte>
std::span<Byte> surface_row(Byte* row, int x, const XImage& image) {
  // Three bytes a pixel: x = 10 with an image 5 wide gives the 15 bytes from offset 30.
  return {row + 3 * static_cast<std::size_t>(x), 3 * static_cast<std::size_t>(image.width)};
}

}  // namespace

bool pixel_format_supported(::Display* display, int screen) {
  const Visual* visual = DefaultVisual(display, screen);
  if (DefaultDepth(display, screen) != 24 || visual->c_class != TrueColor) return false;
  if (visual->red_mask != red_mask || visual->green_mask != green_mask ||
      visual->blue_mask != blue_mask) {
    return false;
  }
  int count = 0;
  XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
  bool four_bytes = false;
  for (int i = 0; i < count; ++i) {
    // Depth 24 counts only the colour bits; a server may pack such pixels in 24 bits or in 32, and
    // the row code steps by 4 bytes. An empty list leaves the answer false.
    if (formats[i].depth == 24) four_bytes = formats[i].bits_per_pixel == 32;
  }
  XFree(formats);
  return four_bytes;
}

void image_to_surface(const XImage& image, Surface& target, int x, int y,
                      pixel_rows::RowPath path) {
  const pixel_rows::WordOrder order = word_order(image);
  for (int row = 0; row < image.height; ++row) {
    pixel_rows::words_to_pixels(path, order, image_row(image, row),
                                surface_row(target.row(y + row), x, image));
  }
}

void surface_to_image(const Surface& source, int x, int y, XImage& image,
                      pixel_rows::RowPath path) {
  const pixel_rows::WordOrder order = word_order(image);
  for (int row = 0; row < image.height; ++row) {
    pixel_rows::pixels_to_words(path, order, surface_row(source.row(y + row), x, image),
                                image_row(image, row));
  }
}

void image_to_surface(const XImage& image, Surface& target, int x, int y) {
  image_to_surface(image, target, x, y, pixel_rows::best_row_path());
}

void surface_to_image(const Surface& source, int x, int y, XImage& image) {
  surface_to_image(source, x, y, image, pixel_rows::best_row_path());
}

}  // namespace platform::layer::x11
