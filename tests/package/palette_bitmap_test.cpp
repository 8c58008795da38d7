// The palette bitmap "TTWIRLIX" as the package carries it: its header, its palette and the
// pixels that show the turned window.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/packages/dib_image.h"
#include "host/packages/package_loader.h"
#include "host/packages/palette.h"
#include "tests/support/package_builds.h"

namespace {

using Bytes = std::vector<unsigned char>;

std::uint32_t u32(const Bytes& bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 |
         std::uint32_t{bytes[at + 2]} << 16 | std::uint32_t{bytes[at + 3]} << 24;
}
std::uint16_t u16(const Bytes& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

Bytes palette_bitmap_of(const package_test::PackageBuild& build) {
  host::PaletteScope palette;
  host::PackageLoader loader(build.generation);
  const host::LoadedPackage& package = loader.load(build.file);
  const auto bitmap = package.find_resource(host::resource_type_bitmap, "TTWIRLIX");
  if (!bitmap) return {};
  return Bytes(bitmap->begin(), bitmap->end());  // a copy: the bytes go with the package
}

class PaletteBitmap : public ::testing::Test {
 protected:
  static const Bytes& dib() {
    static const Bytes bytes = palette_bitmap_of(package_test::build_of(7));
    return bytes;
  }
  static host::DibImage image() { return host::DibImage::read(dib()); }
};

constexpr std::size_t header_bytes = 40;
constexpr std::size_t pixels_at = header_bytes + 16 * 4;
constexpr std::size_t row_bytes = 12;  // 24 pixels of 4 bits

TEST_F(PaletteBitmap, IsADibOf24By24At4BitsWithoutFileHeader) {
  ASSERT_EQ(dib().size(), pixels_at + 24 * row_bytes);
  EXPECT_EQ(u32(dib(), 0), 40u);  // biSize: a BITMAPINFOHEADER comes first, not "BM"
  EXPECT_EQ(u32(dib(), 4), 24u);  // biWidth
  EXPECT_EQ(u32(dib(), 8), 24u);  // biHeight: positive, rows from the bottom up
  EXPECT_EQ(u16(dib(), 12), 1);   // biPlanes
  EXPECT_EQ(u16(dib(), 14), 4);   // biBitCount
  EXPECT_EQ(u32(dib(), 16), 0u);  // BI_RGB
  EXPECT_EQ(u32(dib(), 20), 24 * row_bytes);
  EXPECT_EQ(u32(dib(), 32), 16u);  // colours used
}

TEST_F(PaletteBitmap, HasTheStandardSixteenColoursInTheirOrder) {
  const std::vector<host::RgbColour> standard = {
      {0x00, 0x00, 0x00}, {0x80, 0x00, 0x00}, {0x00, 0x80, 0x00}, {0x80, 0x80, 0x00},
      {0x00, 0x00, 0x80}, {0x80, 0x00, 0x80}, {0x00, 0x80, 0x80}, {0xC0, 0xC0, 0xC0},
      {0x80, 0x80, 0x80}, {0xFF, 0x00, 0x00}, {0x00, 0xFF, 0x00}, {0xFF, 0xFF, 0x00},
      {0x00, 0x00, 0xFF}, {0xFF, 0x00, 0xFF}, {0x00, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF},
  };
  EXPECT_EQ(image().colour_table(), standard);
  // As RGBQUADs: blue, green, red, zero. Maroon is the second entry.
  EXPECT_EQ(u32(dib(), header_bytes + 4), 0x00800000u);
  EXPECT_EQ(u32(dib(), header_bytes + 12 * 4), 0x000000FFu);  // blue
}

constexpr std::uint8_t black = 0;
constexpr std::uint8_t silver = 7;
constexpr std::uint8_t blue = 12;
constexpr std::uint8_t white = 15;

TEST_F(PaletteBitmap, DrawsTheTurnedWindow) {
  struct Pixel {
    int x;
    int y;
    std::uint8_t colour;
    const char* what;
  };
  const Pixel pixels[] = {
      {10, 0, black, "top corner"},
      {23, 13, black, "right corner"},
      {13, 23, black, "bottom corner"},
      {0, 10, black, "left corner"},
      {16, 6, black, "title edge, between top and right corner"},
      {5, 5, black, "edge between left and top corner"},
      {18, 18, black, "edge between right and bottom corner"},
      {6, 16, black, "edge between bottom and left corner"},
      {16, 7, blue, "title bar, next to its edge"},
      {16, 9, blue, "title bar, third pixel in"},
      {16, 10, silver, "body, just below the title bar"},
      {12, 12, silver, "centre"},
      {0, 0, white, "top left background"},
      {23, 0, white, "top right background"},
      {0, 23, white, "bottom left background"},
      {23, 23, white, "bottom right background"},
      {11, 0, white, "beside the top corner"},
      {9, 0, white, "beside the top corner, left"},
  };
  const host::DibImage picture = image();
  for (const Pixel& pixel : pixels)
    EXPECT_EQ(picture.index(pixel.x, pixel.y), pixel.colour)
        << pixel.what << " at (" << pixel.x << ", " << pixel.y << ")";
}

// The rows are stored from the bottom up, the left pixel of a byte in its high half: the top
// row comes last, and its byte 5 holds the black top corner (10, 0) then white (11, 0).
TEST_F(PaletteBitmap, StoresTheTopRowLastAndTheLeftPixelHigh) {
  EXPECT_EQ(dib()[pixels_at + 23 * row_bytes + 5], 0x0F);
  EXPECT_EQ(dib()[pixels_at + 23 * row_bytes + 0], 0xFF);
}

// The outline is closed: a pixel of the body or title bar never touches the background.
TEST_F(PaletteBitmap, TheOutlineSeparatesTheWindowFromTheBackground) {
  const host::DibImage picture = image();
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) {
      const std::uint8_t colour = picture.index(x, y);
      if (colour != silver && colour != blue) continue;
      for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        ASSERT_TRUE(x + dx >= 0 && x + dx < 24 && y + dy >= 0 && y + dy < 24);
        EXPECT_NE(picture.index(x + dx, y + dy), white) << x << ", " << y;
      }
    }
}

TEST(PaletteBitmaps, AreTheSameInAllThreeBuilds) {
  const Bytes seven = palette_bitmap_of(package_test::build_of(7));
  ASSERT_FALSE(seven.empty());
  EXPECT_EQ(palette_bitmap_of(package_test::build_of(6)), seven);
  EXPECT_EQ(palette_bitmap_of(package_test::build_of(5)), seven);
}

// The Windows packages' resource script compiles the bitmap from a file (package/windows/); it
// must hold this very DIB behind a BITMAPFILEHEADER, or the two builds would draw different
// palette pictures.
TEST_F(PaletteBitmap, IsTheDibOfTheWindowsResourceFile) {
  const char* source = std::getenv("TWIRLIX_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  std::ifstream in(std::string(source) + "/package/windows/TTWIRLIX.bmp", std::ios::binary);
  const Bytes file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  constexpr std::size_t file_header_bytes = 14;
  ASSERT_GT(file.size(), file_header_bytes);
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(file[1], 'M');
  EXPECT_EQ(u32(file, 2), file.size());
  EXPECT_EQ(u32(file, 10), file_header_bytes + pixels_at);
  EXPECT_EQ(Bytes(file.begin() + file_header_bytes, file.end()), dib());
}

}  // namespace
