// The coverage of a frame (which output pixels are the turned picture's) against the reference
// composition: a frame with no pixel of all zero bytes, composed by the reference kernel over a
// black background, leaves black exactly where the picture does not reach. Each fast kernel's
// coverage must be that set, for frames turned by any angle, unturned, a quarter turn, reaching
// past the output's edges, and empty.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <ostream>

#include "effect/compose/coverage.h"
#include "effect/compose/frame.h"
#include "effect/compose/kernel.h"
#include "tests/support/test_names.h"

namespace {

using effect::Bitmap24;
using effect::compose::FrameGeometry;
using effect::compose::Kernel;

struct Case {
  const char* name;
  int output_width, output_height;
  std::uint32_t w;
  std::int32_t q;
  double angle;
  friend void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }
};

// No pixel of all zero bytes, and no two neighbours alike.
Bitmap24 lit_frame(int width, int height) {
  Bitmap24 frame(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      frame.set_pixel(x, y,
                      platform::Color{static_cast<std::uint8_t>(1 + x % 200),
                                      static_cast<std::uint8_t>(1 + y % 200), 7});
  return frame;
}

class CoverageTest : public testing::TestWithParam<Case> {
 protected:
  void TearDown() override { effect::compose::unforce_kernel(); }
};

TEST_P(CoverageTest, MarksExactlyThePixelsTheReferencePlacementStores) {
  const Case& c = GetParam();
  const FrameGeometry geometry{c.w, c.q, c.angle, c.output_width / 2, c.output_height / 2};
  const Bitmap24 frame = c.w > 0 && c.q > 0 ? lit_frame(static_cast<int>(c.w), c.q) : Bitmap24();
  const Bitmap24 composed = effect::compose::reference_compose_frame(
      Bitmap24(c.output_width, c.output_height), frame, geometry);
  for (const Kernel kernel : effect::compose::available_kernels()) {
    ASSERT_TRUE(effect::compose::force_kernel(kernel));
    effect::compose::CoverageMarks coverage;
    // Twice into the same marks: what one frame marked must not stay for the next.
    effect::compose::frame_coverage_into(
        coverage, c.output_width, c.output_height, c.output_width, c.output_height,
        FrameGeometry{static_cast<std::uint32_t>(c.output_width), c.output_height, 0,
                      c.output_width / 2, c.output_height / 2});
    effect::compose::frame_coverage_into(coverage, c.output_width, c.output_height,
                                         static_cast<std::int32_t>(c.w), c.q, geometry);
    int wrong = 0;
    for (int y = 0; y < c.output_height; ++y)
      for (int x = 0; x < c.output_width; ++x) {
        const bool picture = !(composed.pixel(x, y) == platform::Color{});
        const bool marked = !(coverage.marks.pixel(x, y) == platform::Color{});
        wrong += picture != marked;
      }
    EXPECT_EQ(wrong, 0) << effect::compose::kernel_name(kernel);
  }
}

INSTANTIATE_TEST_SUITE_P(Frames, CoverageTest,
                         testing::Values(Case{"Turned", 120, 90, 80, 60, 0.7},
                                         Case{"TurnedBack", 121, 91, 41, 31, -2.9},
                                         Case{"Unturned", 64, 48, 40, 30, 0},
                                         Case{"QuarterTurn", 64, 48, 40, 30, std::numbers::pi / 2},
                                         Case{"PastTheEdges", 40, 30, 80, 60, 0.3},
                                         Case{"Empty", 32, 24, 0, 0, 0.5}),
                         twirlix_test::NameFromPrintTo());

}  // namespace
