#include "effect/compose/recompose.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effect/compose/frame.h"
#include "effect/compose/kernels.h"
#include "effect/compose/plan.h"
#include "platform/machine/x87_precision.h"

namespace effect::compose {
namespace {

// Pixels of slack on every side of the box: the corners are worked out in doubles, where every
// kernel decides its pixels as the extended reals do, and a coordinate that lands on a half may
// round either way.
constexpr double slack = 2;

// The interval [low, high] of pixel indices clipped to [0, extent), as a start and a length.
void clip_axis(double low, double high, std::int32_t extent, std::int32_t& start,
               std::int32_t& length) {
  const double first = std::max(low, 0.0);
  const double last = std::min(high, static_cast<double>(extent) - 1);
  if (!(first <= last)) {
    start = 0;
    length = 0;
    return;
  }
  start = static_cast<std::int32_t>(first);
  length = static_cast<std::int32_t>(last) - start + 1;
}

void restore(Bitmap24& output, const Bitmap24& background, const Box& box) {
  const std::size_t offset = 3 * static_cast<std::size_t>(box.left);
  const std::size_t bytes = 3 * static_cast<std::size_t>(box.width);
  for (std::int32_t y = box.top; y < box.top + box.height; ++y) {
    std::memcpy(output.row(y) + offset, background.row(y) + offset, bytes);
  }
}

}  // namespace

Box united(const Box& a, const Box& b) {
  if (a.empty()) return b.empty() ? Box{} : b;
  if (b.empty()) return a;
  const std::int32_t left = std::min(a.left, b.left);
  const std::int32_t top = std::min(a.top, b.top);
  const std::int32_t right = std::max(a.left + a.width, b.left + b.width);
  const std::int32_t bottom = std::max(a.top + a.height, b.top + b.height);
  return Box{left, top, right - left, bottom - top};
}

Box placement_box(std::int32_t width, std::int32_t height, const Bitmap24& frame,
                  const FrameGeometry& geometry) {
  const auto signed_w = static_cast<std::int32_t>(geometry.w);
  const std::int64_t columns = std::min<std::int64_t>(signed_w, frame.width());
  const std::int64_t rows = std::min<std::int64_t>(geometry.q, frame.height());
  if (signed_w < 1 || geometry.q < 1 || columns < 1 || rows < 1 || width < 1 || height < 1)
    return Box{};
  const Box whole{0, 0, width, height};
  const double t = static_cast<double>(std::tan(static_cast<long double>(geometry.angle)));
  const double c = static_cast<double>(std::cos(static_cast<long double>(geometry.angle)));
  if (!std::isfinite(t) || !std::isfinite(c)) return whole;
  const std::int64_t hw = geometry.w / 2;
  const std::int64_t hq = geometry.q / 2;
  // The stores' coordinates are linear in the frame's column and row, so their extremes lie at
  // the frame's corners; each pixel is also stored one column to its right.
  double x_low = INFINITY, x_high = -INFINITY, y_low = INFINITY, y_high = -INFINITY;
  for (const std::int64_t x : {std::int64_t{1}, columns}) {
    for (const std::int64_t y : {std::int64_t{1}, rows}) {
      const auto dx = static_cast<double>(x - hw);
      const double ry = static_cast<double>(hq - y) * t;
      const auto dy = static_cast<double>(y - hq);
      const double px = (dx + ry) * c;
      const double py = (dx * t + dy) * c;
      x_low = std::min(x_low, px);
      x_high = std::max(x_high, px);
      y_low = std::min(y_low, py);
      y_high = std::max(y_high, py);
    }
  }
  if (!std::isfinite(x_low + x_high + y_low + y_high)) return whole;
  // Column X − 1 and X, row Y − 1, where X = round(px) + cx and Y = round(py) + cy.
  Box box;
  clip_axis(std::floor(x_low) + geometry.cx - 1 - slack, std::ceil(x_high) + geometry.cx + slack,
            width, box.left, box.width);
  clip_axis(std::floor(y_low) + geometry.cy - 1 - slack,
            std::ceil(y_high) + geometry.cy - 1 + slack, height, box.top, box.height);
  return box.empty() ? Box{} : box;
}

Box recompose_frame_into(Bitmap24& output, const Bitmap24& background, const Bitmap24& frame,
                         const FrameGeometry& geometry, Composed& composed) {
  const Box whole{0, 0, background.width(), background.height()};
  const Box placed = placement_box(background.width(), background.height(), frame, geometry);
  const bool over_last = composed.holds_background && &output != &background && &output != &frame &&
                         output.width() == background.width() &&
                         output.height() == background.height();
  if (!over_last) {
    compose_frame_into(output, background, frame, geometry);
    composed = Composed{true, placed};
    return whole;
  }
  // An unturned frame that covers the whole output overwrites every pixel put back.
  const bool covered = platform::machine::in_extended_precision(
      [&](const FrameGeometry& fenced) {
        return translation_covers(make_plan(background, frame, fenced), background.width(),
                                  background.height());
      },
      geometry);
  if (!covered) restore(output, background, composed.placed);
  place_over(chosen_kernel(), output, frame, geometry);
  const Box changed = united(composed.placed, placed);
  composed.placed = placed;
  return changed;
}

}  // namespace effect::compose
