/*
 * Builds the pictures that the compose tests feed in and explains how results differ from what was
 * expected. The makers fill whole bitmaps, some of them pad bytes included, because
 * first_difference compares the full buffers and not just the pixels. place_by_map works out an
 * expected picture from a landing function alone, and angle_whose_cosine_is finds angles whose
 * cosine is exact. Nothing is shared between calls except the generator a caller passes to
 * random_picture, which each call advances.
 */
#include "tests/effect/compose/pictures.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

namespace twirlix_test {

Color numbered_color(int x, int y) {
  // Coordinates stop at 254 so that x + 1 fits a byte: 254 gives 255, while 255 would wrap to 0
  // and break the promise of distinct colours.
  assert(x >= 0 && x < 255 && y >= 0 && y < 255);
  return Color{static_cast<std::uint8_t>(x + 1), static_cast<std::uint8_t>(y + 1), 0xC0};
}

Bitmap24 numbered_frame(int width, int height) {
  Bitmap24 frame(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) frame.set_pixel(x, y, numbered_color(x, y));
  return frame;
}

Bitmap24 marked_background(int width, int height, Color color) {
  Bitmap24 picture(width, height);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = picture.row(y);
    // Pads begin after three bytes a pixel, so at byte 15 for a width of 5, and run to the stride.
    for (std::size_t i = 3 * static_cast<std::size_t>(width); i < picture.stride(); ++i) {
      row[i] = 0xAB;
    }
    for (int x = 0; x < width; ++x) picture.set_pixel(x, y, color);
  }
  return picture;
}

Bitmap24 random_picture(int width, int height, std::mt19937_64& random) {
  Bitmap24 picture(width, height);
  std::uint8_t* const bytes = picture.data();
  const std::size_t size = picture.size_bytes();
  for (std::size_t i = 0; i < size; i += 8) {
    const std::uint64_t eight = random();
    // The last copy is cut to what is left: 20 bytes take 8, 8 and 4. The generator still gives up
    // a full draw for the tail.
    std::memcpy(bytes + i, &eight, std::min<std::size_t>(8, size - i));
  }
  return picture;
}

Bitmap24 place_by_map(const Bitmap24& background, const Bitmap24& frame, const LandingMap& map) {
  Bitmap24 output = background;
  const auto store = [&output](int column, int row, Color color) {
    if (column >= 0 && column < output.width() && row >= 0 && row < output.height()) {
      output.set_pixel(column, row, color);
    }
  };
  for (int y = 0; y < frame.height(); ++y) {
    for (int x = 0; x < frame.width(); ++x) {
      const Landing landing = map(x, y);
      store(landing.column, landing.row, frame.pixel(x, y));
      // Must follow the first store and precede the next pixel. With an unturned map, pixel x + 1
      // then overwrites this copy, and only the last column's copy survives, making the row one
      // pixel wider.
      store(landing.column + 1, landing.row, frame.pixel(x, y));
    }
  }
  return output;
}

double angle_whose_cosine_is(double cosine) {
  const auto cosine_of = [](double angle) {
    return static_cast<double>(std::cos(static_cast<long double>(angle)));
  };
  const double start = std::acos(cosine);
  double up = start;
  double down = start;
  // The first pass tests acos's own result; each later pass looks one double further on both
  // sides. A cosine outside -1 to 1 makes acos NaN, which equals nothing, so the search ends in
  // NaN.
  for (int step = 0; step < 64; ++step) {
    if (cosine_of(up) == cosine) return up;
    if (cosine_of(down) == cosine) return down;
    up = std::nextafter(up, 4.0);
    down = std::nextafter(down, -4.0);
  }
  return std::numeric_limits<double>::quiet_NaN();
}

std::string first_difference(const Bitmap24& expected, const Bitmap24& actual) {
  std::ostringstream out;
  if (expected.width() != actual.width() || expected.height() != actual.height()) {
    // Sizes are settled first because the byte comparison below reads both buffers over the
    // expected length.
    out << "size " << actual.width() << " x " << actual.height() << ", expected "
        << expected.width() << " x " << expected.height();
    return out.str();
  }
  if (expected.size_bytes() == 0 ||
      std::memcmp(expected.data(), actual.data(), expected.size_bytes()) == 0) {
    return "";
  }
  for (std::size_t i = 0; i < expected.size_bytes(); ++i) {
    if (expected.data()[i] == actual.data()[i]) continue;
    const std::size_t row = i / expected.stride();
    // With width 5 and stride 16, byte 37 is row 2, byte 5 within it, so column 1, channel R; byte
    // 15 of a row would be pad byte 0.
    const std::size_t in_row = i % expected.stride();
    out << "row " << row;
    if (in_row >= 3 * static_cast<std::size_t>(expected.width())) {
      out << ", pad byte " << in_row - 3 * static_cast<std::size_t>(expected.width());
    } else {
      out << ", column " << in_row / 3 << ", channel "
          << "BGR"[in_row % 3];
    }
    // The int conversion prints the byte as a number; streamed as it is, it would come out as a
    // character.
    out << ": " << int{actual.data()[i]} << ", expected " << int{expected.data()[i]};
    return out.str();
  }
  return "";
}

// Pairs come row by row with nothing between them, such as "(1,0)(0,1)", and a colour that isn't
// found gives "".
std::string positions_of(const Bitmap24& picture, Color color) {
  std::ostringstream out;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (picture.pixel(x, y) == color) out << "(" << x << "," << y << ")";
  return out.str();
}

}  // namespace twirlix_test
