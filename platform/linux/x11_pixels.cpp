/*
 * Copies pixels between a Surface, 3 bytes each in the order blue, green, red, and an XImage, 4
 * bytes each in the image's own byte order. The copies assume the layout that
 * pixel_format_supported() tests for and do not check it again. The image's size sets the area
 * copied and nothing is clipped, so that area must lie inside the surface at (x, y).
 */
#include "platform/linux/x11_pixels.h"

#include <X11/Xutil.h>

#include <cstddef>
#include <cstdint>

namespace platform::x11 {
namespace {

constexpr unsigned long red_mask = 0xff0000;
constexpr unsigned long green_mask = 0x00ff00;
constexpr unsigned long blue_mask = 0x0000ff;

// Where blue, green and red sit in a pixel's four bytes.
struct ByteOffsets {
  std::size_t blue, green, red;
};

ByteOffsets offsets_of(const XImage& image) {
  // Blue is the lowest byte of the pixel value, so it comes first in LSBFirst order and last in
  // MSBFirst.
  return image.byte_order == LSBFirst ? ByteOffsets{0, 1, 2} : ByteOffsets{3, 2, 1};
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
    // Depth 24 counts only the colour bits; the copies step four bytes a pixel, so the storage
    // must be 32 bits.
    if (formats[i].depth == 24) four_bytes = formats[i].bits_per_pixel == 32;
  }
  XFree(formats);
  return four_bytes;
}

void image_to_surface(const XImage& image, Surface& target, int x, int y) {
  const ByteOffsets at = offsets_of(image);
  // Rows may be padded, so they are stepped by the image's own line length, not by width times 4.
  const auto line = static_cast<std::size_t>(image.bytes_per_line);
  for (int row = 0; row < image.height; ++row) {
    const auto* in =
        reinterpret_cast<const std::uint8_t*>(image.data) + static_cast<std::size_t>(row) * line;
    std::uint8_t* out = target.row(y + row) + 3 * static_cast<std::size_t>(x);
    for (int column = 0; column < image.width; ++column, in += 4, out += 3) {
      out[0] = in[at.blue];
      out[1] = in[at.green];
      out[2] = in[at.red];
    }
  }
}

void surface_to_image(const Surface& source, int x, int y, XImage& image) {
  const ByteOffsets at = offsets_of(image);
  const auto line = static_cast<std::size_t>(image.bytes_per_line);
  // The four offsets 0 to 3 add up to 6, so the rest is the spare byte: 3 for LSBFirst, 0 for
  // MSBFirst.
  const std::size_t unused = 6 - at.blue - at.green - at.red;
  for (int row = 0; row < image.height; ++row) {
    auto* out = reinterpret_cast<std::uint8_t*>(image.data) + static_cast<std::size_t>(row) * line;
    const std::uint8_t* in = source.row(y + row) + 3 * static_cast<std::size_t>(x);
    for (int column = 0; column < image.width; ++column, in += 3, out += 4) {
      out[at.blue] = in[0];
      out[at.green] = in[1];
      out[at.red] = in[2];
      out[unused] = 0;
    }
  }
}

}  // namespace platform::x11
