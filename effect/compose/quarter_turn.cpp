// Frames turned by a quarter turn (the double nearest ±π/2, and its neighbours): every frame row
// then lands in one output column, X the same for all its pixels, and every frame column in one
// output row, Y = s·dx + k with s = ±1 and k the same for all rows. Row by row, each pixel's
// stores would go to another output row; here the frame is walked column by column instead, so
// the stores of one output row come one after the other.
//
// Why the order gives the same bytes: two stores can only meet in the same output row, and with
// Y = s·dx + k for every pixel, that means the same frame column dx. For each column the rows are
// still taken top first (in bands of rows, band after band), so every pair of stores that meet
// keeps its order.
//
// Why X and Y are what the algorithm computes: each row is checked at its two ends with the very
// double expressions of the other kernels. If p lies within 1/4 of the integer r at both ends, the
// exact value (within E < 1/8 of p, see plan.cpp) lies within 3/8 of r there, so by
// linearity along the row everywhere between, and every extended value (within E of the exact
// one) rounds to r. For Y the same holds for p − s·dx, which is linear in dx too: Y − s·dx rounds
// to k all along. (Subtracting s·dx from p rounds by far less than the margin, as |p| < 2^47.)

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "effect/compose/kernels.h"

namespace effect::compose {
namespace {

constexpr double margin = 0.25;
constexpr std::int64_t band_rows = 16;

bool within_margin(double value, double integer) {
  return std::fabs(value - integer) <= margin;
}

// The output column X (from 1) of every frame row, and the k + cy that gives the output row of
// each frame column; false when the frame is not turned by a quarter turn.
struct QuarterTurn {
  std::vector<std::int64_t> columns;
  std::int64_t row_base = 0;
  std::int64_t step = 1;  // s
};

bool quarter_turn_of(const FramePlan& plan, QuarterTurn& turn) {
  if (!plan.doubles_decide || plan.rows < 1 || plan.columns < 1) return false;
  const auto first = static_cast<double>(1 - plan.hw);
  const auto last = static_cast<double>(plan.columns - plan.hw);
  const double s = plan.t * plan.c > 0 ? 1 : -1;
  double k = 0;
  for (std::int64_t y = 1; y <= plan.rows; ++y) {
    const double ry = row_term(plan, y);
    const auto dy = static_cast<double>(y - plan.hq);
    const double x_first = (first + ry) * plan.c;
    const double x_last = (last + ry) * plan.c;
    const double x = round_small(x_first);
    if (!within_margin(x_first, x) || !within_margin(x_last, x)) return false;
    const double y_first = (first * plan.t + dy) * plan.c - s * first;
    const double y_last = (last * plan.t + dy) * plan.c - s * last;
    const double row_k = round_small(y_first);
    if (!within_margin(y_first, row_k) || !within_margin(y_last, row_k)) return false;
    if (y == 1) {
      k = row_k;
      turn.columns.reserve(static_cast<std::size_t>(plan.rows));
    } else if (row_k != k) {
      return false;
    }
    turn.columns.push_back(static_cast<std::int64_t>(x) + plan.cx);
  }
  turn.row_base = static_cast<std::int64_t>(k) + plan.cy;
  turn.step = static_cast<std::int64_t>(s);
  return true;
}

// The frame rows of one band, where their pixels start and where their stores go in any output
// row.
struct Band {
  std::int64_t count = 0;
  const std::uint8_t* sources[band_rows];
  std::int64_t targets[band_rows];  // 3 (X − 1)
  bool inside = true;               // every X within 1 … W − 1: both stores inside
  bool wide_loads = true;           // four bytes may be read at every pixel
};

Band band_of(const Bitmap24& output, const Bitmap24& frame, const FramePlan& plan,
             const QuarterTurn& turn, std::int64_t top) {
  Band band;
  band.count = std::min(band_rows, plan.rows - top + 1);
  for (std::int64_t k = 0; k < band.count; ++k) {
    const std::int64_t X = turn.columns[static_cast<std::size_t>(top + k - 1)];
    band.sources[k] = frame.row(static_cast<int>(top + k - 1));
    band.targets[k] = 3 * (X - 1);
    band.inside = band.inside && X >= 1 && X < output.width();
  }
  // The last pixel of the frame's last row may end its buffer.
  band.wide_loads = top + band.count - 1 < plan.rows ||
                    3 * plan.columns + 1 <= static_cast<std::int64_t>(frame.stride());
  return band;
}

std::uint32_t load_pixel_wide(const std::uint8_t* source) {
  if constexpr (std::endian::native == std::endian::little) {
    std::uint32_t four;
    std::memcpy(&four, source, 4);
    return four & 0xFFFFFF;
  } else {
    return load_pixel(source);
  }
}

// The band's pixels of frame column x, top row first, into output row Y − 1.
void place_column(Bitmap24& output, const Band& band, std::int64_t x, std::int64_t Y) {
  std::uint8_t* const target = output.row(static_cast<int>(Y - 1));
  const std::int64_t source_offset = 3 * (x - 1);
  if (band.inside && band.wide_loads) {
    for (std::int64_t k = 0; k < band.count; ++k) {
      store_pixel_pair(target + band.targets[k], load_pixel_wide(band.sources[k] + source_offset));
    }
    return;
  }
  const std::int64_t width = output.width();
  for (std::int64_t k = 0; k < band.count; ++k) {
    const std::uint32_t pixel = load_pixel(band.sources[k] + source_offset);
    const std::int64_t X = band.targets[k] / 3 + 1;
    if (X >= 1 && X <= width) store_pixel(target + 3 * (X - 1), pixel);
    if (X >= 0 && X < width) store_pixel(target + 3 * X, pixel);
  }
}

}  // namespace

bool place_quarter_turned(Bitmap24& output, const Bitmap24& frame, const FramePlan& plan) {
  QuarterTurn turn;
  if (!quarter_turn_of(plan, turn)) return false;
  for (std::int64_t top = 1; top <= plan.rows; top += band_rows) {
    const Band band = band_of(output, frame, plan, turn, top);
    for (std::int64_t x = 1; x <= plan.columns; ++x) {
      const std::int64_t Y = turn.step * (x - plan.hw) + turn.row_base;
      if (Y >= 1 && Y <= output.height()) place_column(output, band, x, Y);
    }
  }
  return true;
}

}  // namespace effect::compose
