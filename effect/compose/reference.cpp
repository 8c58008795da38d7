// The plain Compose_Frame: every pixel worked out in 80-bit extended reals exactly as the
// algorithm reads, with nothing clever. The fast kernel is tested against it byte for byte.

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "effect/compose/frame.h"
#include "platform/machine/x87_precision.h"

namespace effect::compose {

static_assert(std::numeric_limits<long double>::digits == 64,
              "the reference needs long double to be the 80-bit extended format");

namespace {

// Stores one pixel at column X − 1, row Y − 1 (X, Y counted from 1) when that lies inside the
// output's pixels. A NaN coordinate (from a non-finite angle) fails both tests and is dropped.
void store_if_inside(Bitmap24& output, long double X, long double Y, const std::uint8_t* pixel) {
  if (!(X >= 1 && X <= output.width() && Y >= 1 && Y <= output.height())) return;
  // Both are whole numbers inside the output here, so going through a double is exact. It keeps
  // the conversion out of the x87 unit, whose truncating conversion switches the control word
  // twice per value, which made this loop's time swing with code layout alone (bench/README.md).
  const int column = static_cast<int>(static_cast<double>(X)) - 1;
  const int row = static_cast<int>(static_cast<double>(Y)) - 1;
  std::memcpy(output.row(row) + 3 * static_cast<std::size_t>(column), pixel, 3);
}

Bitmap24 compose_extended(const Bitmap24& background, const Bitmap24& frame,
                          const FrameGeometry& geometry) {
  const std::uint32_t w = geometry.w;
  const std::int32_t q = geometry.q;
  const double angle = geometry.angle;
  const std::int32_t cx = geometry.cx;
  const std::int32_t cy = geometry.cy;
  Bitmap24 output = background;

  const long double wide_angle = angle;
  const double t = static_cast<double>(std::tan(wide_angle));
  const double c = static_cast<double>(std::cos(wide_angle));

  const std::int64_t hw = w / 2;
  const std::int64_t hq = q / 2;

  const std::int32_t signed_w = static_cast<std::int32_t>(w);
  if (q < 1 || signed_w < 1) return output;
  assert(frame.width() == signed_w && frame.height() == q);
  // Never read past the frame's own pixels, whatever w and q say.
  const std::int64_t columns = std::min<std::int64_t>(signed_w, frame.width());
  const std::int64_t rows = std::min<std::int64_t>(q, frame.height());

  for (std::int64_t y = 1; y <= rows; ++y) {
    const double ry = static_cast<double>(static_cast<long double>(hq - y) * t);
    const double dy = static_cast<double>(y - hq);
    for (std::int64_t x = 1; x <= columns; ++x) {
      const long double dx = static_cast<long double>(x - hw);
      const long double X = std::rint((dx + ry) * c) + cx;
      const long double Y = std::rint((dx * t + dy) * c) + cy;
      const std::uint8_t* pixel = frame.row(static_cast<int>(y - 1)) + 3 * (x - 1);
      store_if_inside(output, X, Y, pixel);
      store_if_inside(output, X + 1, Y, pixel);
    }
  }
  return output;
}

}  // namespace

Bitmap24 reference_compose_frame(const Bitmap24& background, const Bitmap24& frame,
                                 const FrameGeometry& geometry) {
  return platform::machine::in_extended_precision(
      [&](const FrameGeometry& fenced) { return compose_extended(background, frame, fenced); },
      geometry);
}

}  // namespace effect::compose
