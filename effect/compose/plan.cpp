#include "effect/compose/plan.h"

#include <algorithm>
#include <cassert>
#include <limits>

namespace effect::compose {

// Frames are the same on every machine only with the 80-bit extended format (64-bit significand)
// behind long double, as on x86 with GCC or Clang; elsewhere the rounding would differ.
static_assert(std::numeric_limits<long double>::digits == 64,
              "Compose_Frame needs long double to be the 80-bit extended format");

// Why a pixel may be decided in doubles.
//
// Exactly, X needs Round(p') for p' = fl_e(fl_e(dx + ry) × c) and Y needs Round(p') for
// p' = fl_e(fl_e(fl_e(dx × t) + dy) × c), where fl_e rounds to the 64-bit significand of the
// extended format (unit roundoff v = 2^-64). The kernels compute the same expressions in doubles,
// without fused multiply-adds, giving p with unit roundoff u = 2^-53 per operation. dx, dy and
// (hq − y) are integers and ry, t, c are the very doubles the exact path uses, so only the
// rounding of the operations differs.
//
// X: with A = dx + ry (exact), p = A·c·(1+d1)(1+d2) and p' = A·c·(1+e1)(1+e2), |d| ≤ u, |e| ≤ v, so
//   |p − p'| ≤ |A·c|·(2u + u² + 2v + v²) < 2.01·u·|A·c|.
// Y: with M = dx·t and B = M + dy (exact), the sum may cancel, so the error of M counts in full:
//   p = c·(B + M·d1)(1+d2)(1+d3), hence |p − B·c| ≤ |c|·(|B|·(2u + u²) + |M|·u·(1+u)²),
//   the same with v for p', and |p − p'| < 2.01·u·|c|·(|B| + |M|).
// Over the frame |dx| ≤ w, |hq − y| ≤ q, |dy| ≤ q and |ry| ≤ q·|t|·(1+2u), so with
//   K_X = |c|·(w + q·|t|) and K_Y = |c|·(2·w·|t| + q):
//   |p − p'| < 2.01·u·(1+2u)·K < 2^-51·K for either coordinate.
// The plan takes E = 2^-50·K, computed in doubles (three roundings of positive terms, well inside
// the factor 2 of slack). When p's distance to the nearest half-integer exceeds E, p' lies strictly
// between the same two half-integers, so Round(p') = Round(p) and no tie can be involved. The
// kernels test |p − Round(p)| < limit with limit = fl(0.5 − E): both are doubles, so a passing
// value is at least one spacing (2^-54 near 0.5) below limit, which more than makes up for the
// rounding of limit itself; below 0.25 the margin is plain.
//
// A compiler that fused dx × t + dy into one multiply-add would only drop a rounding, so the bound
// would still hold; the kernels are written without fused operations all the same.
//
// Underflow does not break this: sums of integers and doubles never round into subnormals, and a
// product that underflows is below 2^-1022 in both formats, where both round to 0 and the test
// passes with a wide margin.
//
// Doubles decide only when E < 2^-3, so K < 2^47: every |p| is then far below the 2^51 up to which
// round_small is exact, and p − Round(p) is computed exactly (the two are within 1/2 of each
// other). Otherwise — huge frames, or a non-finite angle whose t and c are NaN — every pixel goes
// the exact way.
//
// The fused form. A kernel may instead take px = dx × c + r_x and py = dx × s + r_y with
// r_x = fl(ry × c), s = fl(t × c) and r_y = fl(dy × c) held per row and frame, each coordinate
// then formed by one fused multiply-add. What is bounded here is the exact value of such a sum
// (the kernel accounts for the one rounding of its multiply-add itself, see
// avx2.cpp). Against the extended values p' above:
// X: dx × c + r_x = A·c + ry·c·d1 with |d1| ≤ u, so with |ry| ≤ q·|t|·(1+2u)
//   |sum − p'| ≤ u·|ry·c| + |A·c|·(2v + v²) ≤ |c|·(w + q·|t|)·(u + 2.01·v)·(1+2u).
// Y: dx × s + r_y = B·c + M·c·d1 + dy·c·d2, so with the bound on |p' − B·c| above and
//   |B| ≤ |M| + |dy|:  |sum − p'| ≤ |c|·(|M| + |dy|)·(u + 3.02·v) ≤ |c|·(w·|t| + q)·(u + 3.02·v).
// Both lie below 2^-52·K for K_X as above and K'_Y = |c|·(w·|t| + q). The plan takes
// 2^-50·K, computed in doubles as before; the factor 4 of slack covers that computation and the
// absolute error (at most 2^-1075 a rounding) of a product that underflows, even multiplied by
// |dx| < 2^31, as long as |c| ≥ 2^-500: then 2^-52·K ≥ 2^-552. The fused form is allowed only
// where doubles decide, |c| ≥ 2^-500 and both K < 2^32, which keeps every |px|, |py| below 2^33
// and both bounds below 2^-18.
namespace {

constexpr double two_to_minus_50 = 0x1p-50;
constexpr double largest_error = 0x1p-3;
constexpr double smallest_fused_cosine = 0x1p-500;
constexpr double largest_fused_term = 0x1p32;
// Tiles win where a row's stores cross more output lines than this, and lose where rows run
// rightwards whatever the size (bench/README.md, "Figures behind the code's choices").
constexpr double tiled_from_lines = 1000;
constexpr std::int64_t tile_width = 256;

}  // namespace

FramePlan make_plan(const Bitmap24& output, const Bitmap24& frame, const FrameGeometry& geometry) {
  const std::uint32_t w = geometry.w;
  const std::int32_t q = geometry.q;
  FramePlan plan;
  const long double wide_angle = geometry.angle;
  plan.t = static_cast<double>(std::tan(wide_angle));
  plan.c = static_cast<double>(std::cos(wide_angle));
  plan.hw = w / 2;
  plan.hq = q / 2;
  plan.cx = geometry.cx;
  plan.cy = geometry.cy;

  const std::int32_t signed_w = static_cast<std::int32_t>(w);
  if (q < 1 || signed_w < 1) return plan;
  assert(frame.width() == signed_w && frame.height() == q);
  plan.columns = std::min<std::int64_t>(signed_w, frame.width());
  plan.rows = std::min<std::int64_t>(q, frame.height());

  const double wide = static_cast<double>(w);
  const double high = static_cast<double>(q);
  const double abs_t = std::fabs(plan.t);
  const double abs_c = std::fabs(plan.c);
  const double error_x = abs_c * (wide + high * abs_t) * two_to_minus_50;
  const double error_y = abs_c * (2 * wide * abs_t + high) * two_to_minus_50;
  plan.doubles_decide = error_x < largest_error && error_y < largest_error;
  // With t = ±0 and c = 1 every operation is exact: (dx ± 0) × 1 = dx and (dx × ±0 + dy) × 1 = dy.
  plan.translation = plan.t == 0 && plan.c == 1;
  if (plan.doubles_decide) {
    plan.limit_x = 0.5 - error_x;
    plan.limit_y = 0.5 - error_y;
    const double fused_term_x = abs_c * (wide + high * abs_t);
    const double fused_term_y = abs_c * (wide * abs_t + high);
    plan.fused_decide = abs_c >= smallest_fused_cosine && fused_term_x < largest_fused_term &&
                        fused_term_y < largest_fused_term;
    if (plan.fused_decide) {
      plan.fused_error_x = fused_term_x * two_to_minus_50;
      plan.fused_error_y = fused_term_y * two_to_minus_50;
    }
    // The matrix [c, −t·c; t·c, c] is r times a rotation with r² = c² (1 + t²); these doubles lie
    // far closer to the exact values than the 10 % the test leaves.
    const double sine = plan.t * plan.c;
    const double scale_squared = plan.c * plan.c + sine * sine;
    plan.tiles_allowed = scale_squared >= 0.81 && scale_squared <= 1.21;
    // Tiles pay only when one row's stores pass through more output cache lines than the cache
    // holds (one line per output row crossed, and one per 64 bytes along a row), and only for
    // rows that run leftwards (c < 0): where rows run rightwards they cost more than they save.
    const double lines = wide * (std::fabs(sine) + abs_c * 3 / 64);
    if (plan.tiles_allowed && plan.c < 0 && lines > tiled_from_lines) {
      plan.tile_columns = tile_width;
      // Asking for the next tile's lines ahead pays on the largest frames and on a busy machine,
      // and costs nothing that shows elsewhere (bench/README.md).
      plan.prefetch_tiles = true;
    }
  }

  // X − 1 ≥ 0 and X ≤ W − 1 with X = rounded + cx; 1 ≤ Y ≤ H with Y = rounded + cy.
  plan.x_low = static_cast<double>(1 - plan.cx);
  plan.x_high = static_cast<double>(output.width() - 1 - plan.cx);
  plan.y_low = static_cast<double>(1 - plan.cy);
  plan.y_high = static_cast<double>(output.height() - plan.cy);
  return plan;
}

// Where a row's stores stay inside, without a test per pixel.
//
// Along a row the exact values X(dx) = (dx + ry)·c and Y(dx) = (dx·t + dy)·c are linear in dx,
// and the computed p stays within E < 1/8 of them (see above; the error of the extended values
// against the exact ones is far smaller still). If p at both ends of a run of columns lies within
// [low − 1/4, high + 1/4], the exact values there lie within [low − 1/2 + E, high + 1/2 − E], so by
// linearity do all exact values between, and every p in the run lies strictly inside
// (low − 1/2, high + 1/2), where rounding can only give low … high. So do the extended values
// themselves, which is what the fixed point of avx2.cpp rounds. The run itself is
// first solved for approximately, with a further 1/8 to spare, and then checked at its two ends
// with the very expressions of the portable kernel; a run that fails the check is dropped.
namespace {

struct Interval {
  double low;
  double high;
};

// dx with slope × dx + offset inside `bounds`, within `all`.
Interval solve(double slope, double offset, Interval bounds, Interval all) {
  if (slope == 0) {
    const bool inside = offset >= bounds.low && offset <= bounds.high;
    return inside ? all : Interval{1, 0};
  }
  double from = (bounds.low - offset) / slope;
  double to = (bounds.high - offset) / slope;
  if (slope < 0) std::swap(from, to);
  return Interval{std::max(from, all.low), std::min(to, all.high)};
}

bool within(double value, Interval bounds) {
  return value >= bounds.low && value <= bounds.high;
}

}  // namespace

InsideRun inside_run(const FramePlan& plan, double ry, double dy) {
  InsideRun none;
  if (!plan.doubles_decide) return none;
  const Interval x_check{plan.x_low - 0.25, plan.x_high + 0.25};
  const Interval y_check{plan.y_low - 0.25, plan.y_high + 0.25};
  const Interval x_aim{plan.x_low - 0.125, plan.x_high + 0.125};
  const Interval y_aim{plan.y_low - 0.125, plan.y_high + 0.125};
  const Interval all{static_cast<double>(1 - plan.hw), static_cast<double>(plan.columns - plan.hw)};

  const Interval by_x = solve(plan.c, ry * plan.c, x_aim, all);
  const Interval by_y = solve(plan.t * plan.c, dy * plan.c, y_aim, all);
  const double low = std::ceil(std::max(by_x.low, by_y.low));
  const double high = std::floor(std::min(by_x.high, by_y.high));
  if (!(low <= high)) return none;

  const auto fits = [&](double dx) {
    return within((dx + ry) * plan.c, x_check) && within((dx * plan.t + dy) * plan.c, y_check);
  };
  if (!fits(low) || !fits(high)) return none;
  return InsideRun{static_cast<std::int64_t>(low) + plan.hw,
                   static_cast<std::int64_t>(high) + plan.hw};
}

// Where a row's stores may land inside, so that the columns beyond need not be looked at.
//
// A store lands inside only for a rounded column within [x_low − 1, x_high + 1] (the copy or the
// pixel itself inside) and a rounded row within [y_low, y_high]; beyond x_low − 3/2, x_high + 3/2,
// y_low − 1/2 or y_high + 1/2 rounding gives a place whose stores are all dropped. The run is
// first solved for generously, then each part of the row left out of it is checked at its two
// ends: when p lies at least 1/4 beyond one of those four lines at both ends, the exact values
// there lie more than 1/8 beyond it, so by linearity do all exact values between, and every p and
// extended value of the part (within E < 1/8 of the exact ones) lies beyond it: nothing of the
// part lands inside. A part that fails the check is kept in the run.
namespace {

bool beyond_one_bound(const FramePlan& plan, double ry, double dy, double from, double to) {
  const auto px = [&](double dx) { return (dx + ry) * plan.c; };
  const auto py = [&](double dx) { return (dx * plan.t + dy) * plan.c; };
  const double left = plan.x_low - 1.75;
  const double right = plan.x_high + 1.75;
  const double top = plan.y_low - 0.75;
  const double bottom = plan.y_high + 0.75;
  const double x_from = px(from), x_to = px(to), y_from = py(from), y_to = py(to);
  return (x_from < left && x_to < left) || (x_from > right && x_to > right) ||
         (y_from < top && y_to < top) || (y_from > bottom && y_to > bottom);
}

}  // namespace

InsideRun touching_run(const FramePlan& plan, double ry, double dy) {
  const InsideRun whole{1, plan.columns};
  if (!plan.doubles_decide) return whole;
  const double first = static_cast<double>(1 - plan.hw);
  const double last = static_cast<double>(plan.columns - plan.hw);
  const Interval all{first, last};
  const Interval x_aim{plan.x_low - 2.5, plan.x_high + 2.5};
  const Interval y_aim{plan.y_low - 1.5, plan.y_high + 1.5};
  const Interval by_x = solve(plan.c, ry * plan.c, x_aim, all);
  const Interval by_y = solve(plan.t * plan.c, dy * plan.c, y_aim, all);
  // Columns below both lower ends or above both upper ends fail one bound all along.
  const double low = std::clamp(std::floor(std::max(by_x.low, by_y.low)) - 1, first, last + 1);
  const double high = std::clamp(std::ceil(std::min(by_x.high, by_y.high)) + 1, low - 1, last);
  if (low > first && !beyond_one_bound(plan, ry, dy, first, low - 1)) return whole;
  if (high < last && !beyond_one_bound(plan, ry, dy, high + 1, last)) return whole;
  return InsideRun{static_cast<std::int64_t>(low) + plan.hw,
                   static_cast<std::int64_t>(high) + plan.hw};
}

void place_exact(Bitmap24& output, const FramePlan& plan, std::int64_t dx, double ry, double dy,
                 std::uint32_t pixel) {
  const long double wide_dx = static_cast<long double>(dx);
  const long double px = std::rint((wide_dx + ry) * plan.c);
  const long double py = std::rint((wide_dx * plan.t + dy) * plan.c);
  // Anything beyond ±2^40 lies far outside every output (and NaN fails the test too).
  constexpr long double beyond_every_output = 0x1p40L;
  if (!(std::fabs(px) < beyond_every_output && std::fabs(py) < beyond_every_output)) return;
  place_clipped(output, static_cast<std::int64_t>(px) + plan.cx,
                static_cast<std::int64_t>(py) + plan.cy, pixel);
}

}  // namespace effect::compose
