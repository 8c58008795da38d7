// The pixel moves between a server's 32-bit images and our 24-bit surfaces, in both byte orders
// a server may use: each channel lands in its own byte, rows keep their padding, and the image's
// rectangle goes to and comes from the place asked.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/layer/displays/x11/pixels.h"
#include "tests/support/test_names.h"

namespace platform::layer::x11 {
namespace {

struct Order {
  const char* name;
  int byte_order;
  std::array<int, 4> bytes;  // where blue, green, red and the unused byte sit in a pixel
  friend void PrintTo(const Order& order, std::ostream* out) { *out << order.name; }
};

// An image of `width` × `height` over `pixels`, rows a little longer than the pixels need, as a
// server may pad them.
XImage image_over(std::vector<std::uint8_t>& pixels, int width, int height, int byte_order) {
  XImage image{};
  image.width = width;
  image.height = height;
  image.bytes_per_line = width * 4 + 8;
  image.bits_per_pixel = 32;
  image.byte_order = byte_order;
  pixels.assign(static_cast<std::size_t>(image.bytes_per_line * height), 0xEE);
  image.data = reinterpret_cast<char*>(pixels.data());
  return image;
}

Color color_at(int x, int y) {
  return Color{static_cast<std::uint8_t>(10 + x), static_cast<std::uint8_t>(100 + y),
               static_cast<std::uint8_t>(200 + x + y)};
}

class X11PixelsTest : public testing::TestWithParam<Order> {};

TEST_P(X11PixelsTest, ASurfaceGoesIntoTheImageChannelByChannel) {
  Surface source(7, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) source.set_pixel(x, y, color_at(x, y));
  std::vector<std::uint8_t> pixels;
  XImage image = image_over(pixels, 3, 2, GetParam().byte_order);
  surface_to_image(source, 4, 2, image);  // the 3 × 2 rectangle at (4, 2)
  const std::array<int, 4>& at = GetParam().bytes;
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      const std::uint8_t* pixel = pixels.data() + y * image.bytes_per_line + 4 * x;
      const Color expected = color_at(4 + x, 2 + y);
      EXPECT_EQ(pixel[at[0]], expected.blue) << x << "," << y;
      EXPECT_EQ(pixel[at[1]], expected.green) << x << "," << y;
      EXPECT_EQ(pixel[at[2]], expected.red) << x << "," << y;
      EXPECT_EQ(pixel[at[3]], 0) << x << "," << y;
    }
    // The row's padding is the server's and stays as it was.
    EXPECT_EQ(pixels[static_cast<std::size_t>(y * image.bytes_per_line + 12)], 0xEE);
  }
}

TEST_P(X11PixelsTest, AnImageComesBackIntoTheSurfaceAtItsPlace) {
  Surface source(3, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) source.set_pixel(x, y, color_at(x, y));
  std::vector<std::uint8_t> pixels;
  XImage image = image_over(pixels, 3, 2, GetParam().byte_order);
  surface_to_image(source, 0, 0, image);
  Surface target(6, 4);
  target.fill(Color{1, 2, 3});
  image_to_surface(image, target, 2, 1);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) {
      const bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
      EXPECT_EQ(target.pixel(x, y), inside ? color_at(x - 2, y - 1) : (Color{1, 2, 3}))
          << x << "," << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, X11PixelsTest,
                         testing::Values(Order{"LeastSignificantFirst", LSBFirst, {0, 1, 2, 3}},
                                         Order{"MostSignificantFirst", MSBFirst, {3, 2, 1, 0}}),
                         twirlix_test::NameFromPrintTo());

}  // namespace
}  // namespace platform::layer::x11
