// The pixel moves between a server's 32-bit images and our 24-bit surfaces, in both byte orders
// a server may use: each channel lands in its own byte, rows keep their padding, and the image's
// rectangle goes to and comes from the place asked. Every row path this machine runs gives the
// portable path's bytes, on random images of many widths, places and paddings.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/layer/displays/x11/pixels.h"
#include "tests/support/row_path_names.h"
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

struct PathCase {
  int width;
  int x;
  int byte_order;
  int row_padding;  // bytes after each row's pixels in the image
};

std::string describe(const PathCase& c) {
  std::ostringstream text;
  text << c.width << " pixels wide at x = " << c.x << ", "
       << (c.byte_order == LSBFirst ? "LSBFirst" : "MSBFirst") << ", rows padded by "
       << c.row_padding;
  return text.str();
}

// Widths around every path's steps (16 and 32 pixels) and their tails, at places that put
// the surface's row at every alignment.
std::vector<PathCase> path_cases() {
  std::vector<PathCase> cases;
  for (const int width :
       {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 47, 63, 64, 65, 100, 127, 129, 257}) {
    for (const int x : {0, 1, 2, 3, 5}) {
      for (const int byte_order : {LSBFirst, MSBFirst}) {
        for (const int row_padding : {0, 4, 12})
          cases.push_back({width, x, byte_order, row_padding});
      }
    }
  }
  return cases;
}

constexpr int path_rows = 3;
constexpr int path_top = 1;  // the image's first row in the surface

// A surface wider and taller than the image's place in it, every byte random but the padding.
Surface random_surface(const PathCase& c, std::mt19937& random) {
  Surface surface(c.x + c.width + 3, path_top + path_rows + 1);
  for (int y = 0; y < surface.height(); ++y) {
    for (int x = 0; x < surface.width(); ++x) {
      const auto value = static_cast<std::uint32_t>(random());
      surface.set_pixel(
          x, y,
          Color{static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                static_cast<std::uint8_t>(value >> 16)});
    }
  }
  return surface;
}

// An image over `pixels`, whose bytes, the unused ones and the padding too, are random.
XImage random_image(std::vector<std::uint8_t>& pixels, const PathCase& c, std::mt19937& random) {
  XImage image{};
  image.width = c.width;
  image.height = path_rows;
  image.bytes_per_line = 4 * c.width + c.row_padding;
  image.bits_per_pixel = 32;
  image.byte_order = c.byte_order;
  pixels.resize(static_cast<std::size_t>(image.bytes_per_line * image.height));
  for (std::uint8_t& byte : pixels) byte = static_cast<std::uint8_t>(random());
  image.data = reinterpret_cast<char*>(pixels.data());
  return image;
}

class X11PixelPathsTest : public testing::TestWithParam<pixel_rows::RowPath> {
 protected:
  void SetUp() override {
    if (!pixel_rows::row_path_available(GetParam())) {
      GTEST_SKIP() << "this processor cannot run the " << pixel_rows::row_path_name(GetParam())
                   << " path";
    }
  }
};

TEST_P(X11PixelPathsTest, ImagesComeIntoSurfacesAsThroughThePortablePath) {
  std::mt19937 random(3);
  for (const PathCase& c : path_cases()) {
    std::vector<std::uint8_t> pixels;
    const XImage image = random_image(pixels, c, random);
    Surface expected = random_surface(c, random);
    Surface got = expected;
    image_to_surface(image, expected, c.x, path_top, pixel_rows::RowPath::portable);
    image_to_surface(image, got, c.x, path_top, GetParam());
    ASSERT_TRUE(got == expected) << describe(c);
  }
}

TEST_P(X11PixelPathsTest, SurfacesGoIntoImagesAsThroughThePortablePath) {
  std::mt19937 random(4);
  for (const PathCase& c : path_cases()) {
    const Surface source = random_surface(c, random);
    std::vector<std::uint8_t> expected_pixels;
    XImage expected = random_image(expected_pixels, c, random);
    std::vector<std::uint8_t> got_pixels = expected_pixels;
    XImage got = expected;
    got.data = reinterpret_cast<char*>(got_pixels.data());
    surface_to_image(source, c.x, path_top, expected, pixel_rows::RowPath::portable);
    surface_to_image(source, c.x, path_top, got, GetParam());
    ASSERT_TRUE(got_pixels == expected_pixels) << describe(c);
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, X11PixelPathsTest, testing::ValuesIn(pixel_rows::all_row_paths()),
                         twirlix_test::NameFromPrintTo());

}  // namespace
}  // namespace platform::layer::x11
