// Reading device-independent bitmaps: the orders and depths the designer meets, and damaged
// ones, each of which must be refused with a reason rather than read beyond its bytes.

#include "host/packages/dib_image.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using ::testing::HasSubstr;
using Bytes = std::vector<unsigned char>;

void put_u16(Bytes& bytes, std::size_t at, std::uint32_t value) {
  bytes[at] = value & 0xFF;
  bytes[at + 1] = (value >> 8) & 0xFF;
}
void put_u32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  put_u16(bytes, at, value & 0xFFFF);
  put_u16(bytes, at + 2, value >> 16);
}

// A header for width × height at `bits`, then `colours` palette entries and the pixel bytes.
Bytes dib(std::int32_t width, std::int32_t height, std::uint16_t bits, std::uint32_t colours,
          const Bytes& table_and_pixels) {
  Bytes bytes(40 + table_and_pixels.size(), 0);
  std::copy(table_and_pixels.begin(), table_and_pixels.end(), bytes.begin() + 40);
  put_u32(bytes, 0, 40);
  put_u32(bytes, 4, static_cast<std::uint32_t>(width));
  put_u32(bytes, 8, static_cast<std::uint32_t>(height));
  put_u16(bytes, 12, 1);
  put_u16(bytes, 14, bits);
  put_u32(bytes, 32, colours);
  return bytes;
}

// Two colours (red, blue as RGBQUAD) and a 3 × 2 picture at 1 bit per pixel:
//   top row    red  blue red
//   bottom row blue blue red
const Bytes two_colours = {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x00};
constexpr host::RgbColour red{0xFF, 0x00, 0x00};
constexpr host::RgbColour blue{0x00, 0x00, 0xFF};

Bytes one_bit(std::int32_t height, const Bytes& rows) {
  Bytes rest = two_colours;
  rest.insert(rest.end(), rows.begin(), rows.end());
  return dib(3, height, 1, 2, rest);
}

TEST(DibImage, ReadsBottomUpAndTopDownRowsAlike) {
  const Bytes top_row = {0b0100'0000, 0, 0, 0};     // red blue red, padded to 32 bits
  const Bytes bottom_row = {0b1100'0000, 0, 0, 0};  // blue blue red
  Bytes bottom_up = bottom_row;
  bottom_up.insert(bottom_up.end(), top_row.begin(), top_row.end());
  Bytes top_down = top_row;
  top_down.insert(top_down.end(), bottom_row.begin(), bottom_row.end());
  for (const Bytes& bytes : {one_bit(2, bottom_up), one_bit(-2, top_down)}) {
    const host::DibImage image = host::DibImage::read(bytes);
    ASSERT_EQ(image.width(), 3);
    ASSERT_EQ(image.height(), 2);
    EXPECT_EQ(image.pixel(0, 0), red);
    EXPECT_EQ(image.pixel(1, 0), blue);
    EXPECT_EQ(image.pixel(2, 0), red);
    EXPECT_EQ(image.pixel(0, 1), blue);
    EXPECT_EQ(image.pixel(1, 1), blue);
    EXPECT_EQ(image.pixel(2, 1), red);
  }
}

TEST(DibImage, ReadsTwentyFourBitPixelsInBlueGreenRedOrder) {
  // 1 × 1, one pixel of red 0x10, green 0x20, blue 0x30, the row padded to 4 bytes.
  const host::DibImage image = host::DibImage::read(dib(1, 1, 24, 0, {0x30, 0x20, 0x10, 0x00}));
  EXPECT_FALSE(image.paletted());
  EXPECT_EQ(image.pixel(0, 0), (host::RgbColour{0x10, 0x20, 0x30}));
}

TEST(DibImage, RefusesWhatItCannotReadSayingWhy) {
  struct Case {
    const char* what;
    Bytes bytes;
    const char* reason;
  };
  const Bytes one_row = {0b0100'0000, 0, 0, 0};
  Bytes long_header = one_bit(1, one_row);
  put_u32(long_header, 0, 4000);
  Bytes two_planes = one_bit(1, one_row);
  put_u16(two_planes, 12, 2);
  Bytes compressed = one_bit(1, one_row);
  put_u32(compressed, 16, 1);
  const Case cases[] = {
      {"too short for a header", Bytes(39, 0), "too few"},
      {"header size beyond the bytes", long_header, "header size"},
      {"no width", dib(0, 1, 1, 2, two_colours), "is not 1 to 4096"},
      {"no height", dib(3, 0, 1, 2, two_colours), "is not 1 to 4096"},
      {"hostile width", dib(1 << 30, 1, 1, 2, two_colours), "is not 1 to 4096"},
      {"hostile height", dib(3, std::numeric_limits<std::int32_t>::min(), 1, 2, two_colours),
       "is not 1 to 4096"},
      {"two planes", two_planes, "planes"},
      {"run-length compressed", compressed, "compression"},
      {"16 bits per pixel", dib(3, 1, 16, 0, Bytes(8, 0)), "bits per pixel"},
      {"more colours than the depth has", dib(3, 1, 1, 3, Bytes(16, 0)), "colours for"},
      {"colour table cut short", dib(3, 1, 4, 16, Bytes(10, 0)), "do not fit"},
      {"pixels cut short", one_bit(2, one_row), "the pixels need 8 bytes, 4 remain"},
      {"pixel beyond the colour table", dib(2, 1, 4, 2, {0, 0, 0, 0, 0, 0, 0, 0, 0x05, 0, 0, 0}),
       "uses colour 5 of 2"},
  };
  for (const Case& c : cases) {
    try {
      host::DibImage::read(c.bytes);
      ADD_FAILURE() << c.what << ": read";
    } catch (const host::EInvalidGraphic& error) {
      EXPECT_THAT(error.what(), HasSubstr(c.reason)) << c.what;
    }
  }
}

}  // namespace
