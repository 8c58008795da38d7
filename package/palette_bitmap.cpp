#include "package/palette_bitmap.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace twirlix_package {
namespace {

constexpr int side = 24;
constexpr int bits_per_pixel = 4;
constexpr int row_bytes = (side * bits_per_pixel + 31) / 32 * 4;  // rows padded to 32 bits
constexpr std::size_t header_bytes = 40;
constexpr std::size_t colour_count = 16;
constexpr std::size_t pixel_offset = header_bytes + 4 * colour_count;
constexpr std::size_t dib_bytes = pixel_offset + row_bytes * side;

// The standard 16-colour palette, in its order, as 0xRRGGBB.
constexpr std::array<std::uint32_t, colour_count> standard_palette = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};
constexpr std::uint8_t black = 0;
constexpr std::uint8_t silver = 7;
constexpr std::uint8_t blue = 12;
constexpr std::uint8_t white = 15;

// The turned window. Its edges run at 45 degrees, so each lies on a line where x + y or x − y is
// constant: the edges from the left corner to the top corner and from the right corner to the
// bottom corner have a constant sum, the other two (the title edge among them) a constant
// difference. The window is then the band between two sums crossed with the band between two
// differences.
struct Point {
  int x;
  int y;
};
constexpr Point top_corner{10, 0};
constexpr Point right_corner{23, 13};
constexpr Point bottom_corner{13, 23};
constexpr Point left_corner{0, 10};

constexpr int sum_low = left_corner.x + left_corner.y;
constexpr int sum_high = right_corner.x + right_corner.y;
constexpr int difference_low = left_corner.x - left_corner.y;
constexpr int difference_high = top_corner.x - top_corner.y;  // the title edge
static_assert(top_corner.x + top_corner.y == sum_low);
static_assert(bottom_corner.x + bottom_corner.y == sum_high);
static_assert(right_corner.x - right_corner.y == difference_high);
static_assert(bottom_corner.x - bottom_corner.y == difference_low);

constexpr int title_bar_width = 3;

constexpr std::uint8_t pixel_colour(int x, int y) {
  const int sum = x + y;
  const int difference = x - y;
  if (sum < sum_low || sum > sum_high || difference < difference_low ||
      difference > difference_high)
    return white;
  if (sum == sum_low || sum == sum_high || difference == difference_low ||
      difference == difference_high)
    return black;
  if (difference >= difference_high - title_bar_width) return blue;
  return silver;
}

constexpr void put_u16(std::array<unsigned char, dib_bytes>& out, std::size_t at,
                       std::uint32_t value) {
  out[at] = static_cast<unsigned char>(value & 0xFF);
  out[at + 1] = static_cast<unsigned char>((value >> 8) & 0xFF);
}

constexpr void put_u32(std::array<unsigned char, dib_bytes>& out, std::size_t at,
                       std::uint32_t value) {
  put_u16(out, at, value & 0xFFFF);
  put_u16(out, at + 2, value >> 16);
}

constexpr std::array<unsigned char, dib_bytes> make_dib() {
  std::array<unsigned char, dib_bytes> dib{};
  // BITMAPINFOHEADER; a positive height: the rows run from the bottom up.
  put_u32(dib, 0, header_bytes);
  put_u32(dib, 4, side);
  put_u32(dib, 8, side);
  put_u16(dib, 12, 1);  // planes
  put_u16(dib, 14, bits_per_pixel);
  put_u32(dib, 16, 0);  // BI_RGB
  put_u32(dib, 20, row_bytes * side);
  put_u32(dib, 24, 0);  // pixels per metre: not stated
  put_u32(dib, 28, 0);
  put_u32(dib, 32, colour_count);
  put_u32(dib, 36, 0);  // every colour is important
  for (std::size_t i = 0; i < colour_count; ++i) {
    const std::uint32_t rgb = standard_palette[i];
    const std::size_t at = header_bytes + 4 * i;  // RGBQUAD: blue, green, red, reserved
    dib[at] = static_cast<unsigned char>(rgb & 0xFF);
    dib[at + 1] = static_cast<unsigned char>((rgb >> 8) & 0xFF);
    dib[at + 2] = static_cast<unsigned char>((rgb >> 16) & 0xFF);
  }
  for (int y = 0; y < side; ++y) {
    const std::size_t row = pixel_offset + static_cast<std::size_t>(side - 1 - y) * row_bytes;
    for (int x = 0; x < side; x += 2)  // the left pixel of a byte in its high half
      dib[row + static_cast<std::size_t>(x / 2)] =
          static_cast<unsigned char>(pixel_colour(x, y) << 4 | pixel_colour(x + 1, y));
  }
  return dib;
}

constexpr std::array<unsigned char, dib_bytes> dib = make_dib();

}  // namespace

std::span<const unsigned char> palette_bitmap_dib() {
  return dib;
}

}  // namespace twirlix_package
