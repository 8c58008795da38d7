#include "platform/layer/displays/x11/pixels.h"

#include <X11/Xutil.h>

#include <cstddef>
#include <cstdint>

namespace platform::layer::x11 {
namespace {

constexpr unsigned long red_mask = 0xff0000;
constexpr unsigned long green_mask = 0x00ff00;
constexpr unsigned long blue_mask = 0x0000ff;

// Where blue, green and red sit in a pixel's four bytes, fixed at compile time so that the
// row loops below compile to straight byte moves the compiler can widen.
template <std::size_t Blue, std::size_t Green, std::size_t Red>
struct ByteOrder {
  static constexpr std::size_t unused = 6 - Blue - Green - Red;

  static void to_surface(const XImage& image, Surface& target, int x, int y) {
    const auto line = static_cast<std::size_t>(image.bytes_per_line);
    const auto width = static_cast<std::size_t>(image.width);
    for (int row = 0; row < image.height; ++row) {
      const auto* in =
          reinterpret_cast<const std::uint8_t*>(image.data) + static_cast<std::size_t>(row) * line;
      std::uint8_t* out = target.row(y + row) + 3 * static_cast<std::size_t>(x);
      for (std::size_t i = 0; i < width; ++i) {
        out[3 * i] = in[4 * i + Blue];
        out[3 * i + 1] = in[4 * i + Green];
        out[3 * i + 2] = in[4 * i + Red];
      }
    }
  }

  static void to_image(const Surface& source, int x, int y, XImage& image) {
    const auto line = static_cast<std::size_t>(image.bytes_per_line);
    const auto width = static_cast<std::size_t>(image.width);
    for (int row = 0; row < image.height; ++row) {
      auto* out =
          reinterpret_cast<std::uint8_t*>(image.data) + static_cast<std::size_t>(row) * line;
      const std::uint8_t* in = source.row(y + row) + 3 * static_cast<std::size_t>(x);
      for (std::size_t i = 0; i < width; ++i) {
        out[4 * i + Blue] = in[3 * i];
        out[4 * i + Green] = in[3 * i + 1];
        out[4 * i + Red] = in[3 * i + 2];
        out[4 * i + unused] = 0;
      }
    }
  }
};

using LeastFirst = ByteOrder<0, 1, 2>;
using MostFirst = ByteOrder<3, 2, 1>;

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
    if (formats[i].depth == 24) four_bytes = formats[i].bits_per_pixel == 32;
  }
  XFree(formats);
  return four_bytes;
}

void image_to_surface(const XImage& image, Surface& target, int x, int y) {
  if (image.byte_order == LSBFirst) {
    LeastFirst::to_surface(image, target, x, y);
  } else {
    MostFirst::to_surface(image, target, x, y);
  }
}

void surface_to_image(const Surface& source, int x, int y, XImage& image) {
  if (image.byte_order == LSBFirst) {
    LeastFirst::to_image(source, x, y, image);
  } else {
    MostFirst::to_image(source, x, y, image);
  }
}

}  // namespace platform::layer::x11
