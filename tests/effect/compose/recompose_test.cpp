// Recomposing over the last frame gives compose_frame_into's bytes, frame after frame, and the box
// it reports holds every byte that changed: over runs of frames shaped as the effects shape them
// (growing and turning, shrinking and turning back) and over frames of any size, centre and angle
// one after another, non-finite angles among them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "effect/compose/frame.h"
#include "effect/compose/recompose.h"
#include "tests/effect/compose/pictures.h"

namespace twirlix_test {
namespace {

using effect::compose::Box;
using effect::compose::FrameGeometry;

constexpr double pi = 3.141592653589793;

struct FrameRun {
  // Also becomes the suffix of the test's name, where GoogleTest takes only letters, digits and
  // underscores, and must be unique among the runs.
  const char* name;
  int width;
  int height;
  // The geometry of frame `n` of the run, from `random`.
  FrameGeometry (*frame)(int n, int width, int height, std::mt19937_64& random);
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a
// failure would show the struct's raw bytes.
void PrintTo(const FrameRun& run, std::ostream* os) {
  *os << run.name;
}

// Over 14 frames the width goes from 4 to 121, past the 97 of its run, with the height kept in
// proportion (76 at the end), so the last frames spill over the edges.
FrameGeometry opening(int n, int width, int height, std::mt19937_64& /*random*/) {
  const auto w = static_cast<std::uint32_t>(4 + 9 * n);
  return {w, static_cast<std::int32_t>(std::lround(height * 1.0 / width * w)), 0.3 * n, width / 2,
          height / 2};
}

FrameGeometry closing(int n, int width, int height, std::mt19937_64& /*random*/) {
  // The clamp comes before the cast, since a negative width would wrap to a huge unsigned one. At
  // width 120, frame 10 is 10 wide and frame 11 would be -1, so the run ends with three frames of
  // no width.
  const auto w = static_cast<std::uint32_t>(std::max(width - 11 * n, 0));
  return {w, static_cast<std::int32_t>(std::lround(height * 1.0 / width * w)), -0.25 * n, width / 2,
          height / 2};
}

// A turned frame, then an unturned one that covers the whole output, and so on.
FrameGeometry covering_by_turns(int n, int width, int height, std::mt19937_64& /*random*/) {
  if (n % 2 == 0) {
    return {static_cast<std::uint32_t>(width / 3), height / 3, 0.4 + n, width / 2, height / 2};
  }
  // On 64 by 48 this is 66 by 50 about the middle, so no background shows. The next, small turned
  // frame then has to bring the background back around itself.
  return {static_cast<std::uint32_t>(width + 2), height + 2, 0.0, width / 2, height / 2};
}

// Each draw is its own statement, which fixes their order. The standard leaves the distribution's
// method to the library, so a seed may give other geometries with another standard library.
FrameGeometry anything(int /*n*/, int width, int height, std::mt19937_64& random) {
  auto between = [&random](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  static const std::vector<double> angles{0.0,
                                          -0.0,
                                          pi / 2,
                                          std::nextafter(pi / 2, 4.0),
                                          pi,
                                          2.5,
                                          -1.1,
                                          1e15,
                                          1e-300,
                                          std::numeric_limits<double>::quiet_NaN(),
                                          std::numeric_limits<double>::infinity()};
  FrameGeometry g;
  g.w = static_cast<std::uint32_t>(between(0, 2 * width));
  // Heights from -2 and widths from 0 bring in frames that place nothing; the upper ends are twice
  // the output's size.
  g.q = between(-2, 2 * height);
  g.angle = angles[static_cast<std::size_t>(between(0, static_cast<int>(angles.size()) - 1))];
  // About one frame in four gets a centre drawn from well outside the output to well inside it;
  // the others stay in the middle, where most pixels land. The row is drawn separately below.
  g.cx = between(0, 3) == 0 ? between(-width, 2 * width) : width / 2;
  g.cy = between(0, 3) == 0 ? between(-height, 2 * height) : height / 2;
  return g;
}

Bitmap24 frame_for(const FrameGeometry& g, std::mt19937_64& random) {
  // The width is judged as a signed number, so one above the signed range counts as negative. A
  // geometry that places nothing, such as q = -2, still gets a real 3 by 2 picture, whose pixels
  // must then not show.
  const bool placed = g.q >= 1 && static_cast<std::int32_t>(g.w) >= 1;
  return placed ? random_picture(static_cast<int>(g.w), g.q, random) : random_picture(3, 2, random);
}

// Whether every byte where `a` and `b` differ lies in a pixel inside `box`.
bool differences_inside(const Bitmap24& a, const Bitmap24& b, const Box& box) {
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      // The box is half open: left 2 and width 3 hold columns 2, 3 and 4. A box of no width or
      // height holds nothing, so a single differing pixel then fails.
      const bool inside =
          x >= box.left && x < box.left + box.width && y >= box.top && y < box.top + box.height;
      // Only the three colour bytes are compared, not the pads, and both pictures must be of the
      // same size.
      if (!inside && std::memcmp(a.row(y) + 3 * x, b.row(y) + 3 * x, 3) != 0) return false;
    }
  }
  return true;
}

class RecomposeTest : public ::testing::TestWithParam<FrameRun> {};

TEST_P(RecomposeTest, GivesTheBytesOfAWholeCompositionAndTheBoxThatChanged) {
  const FrameRun run = GetParam();
  for (std::uint64_t seed = 1; seed <= 12; ++seed) {
    std::mt19937_64 random(seed);
    const Bitmap24 background = random_picture(run.width, run.height, random);
    // The output and its record live across the whole run, because each recomposition starts from
    // what the one before left in them. A new seed starts again with both empty.
    Bitmap24 output;
    effect::compose::Composed composed;
    for (int n = 0; n < 14; ++n) {
      const FrameGeometry g = run.frame(n, run.width, run.height, random);
      const Bitmap24 frame = frame_for(g, random);
      // Copied before the call, which changes output in place; the reported box is checked against
      // this copy.
      const Bitmap24 before = output;
      const Box changed =
          effect::compose::recompose_frame_into(output, background, frame, g, composed);
      Bitmap24 expected;
      effect::compose::compose_frame_into(expected, background, frame, g);
      const std::string where = "seed " + std::to_string(seed) + ", frame " + std::to_string(n) +
                                " (" + std::to_string(g.w) + " x " + std::to_string(g.q) +
                                ", angle " + std::to_string(g.angle) + ")";
      // Stops the test at the first wrong frame, since later ones build on this output and would
      // only repeat the failure. Pad bytes count here too.
      ASSERT_EQ(first_difference(output, expected), "") << where;
      // Before frame 0 the output has no size, so there is no earlier picture to compare with.
      if (n > 0) {
        EXPECT_TRUE(differences_inside(before, output, changed)) << where;
      }
      // A separate promise from the changed box: outside the placed box the output must equal the
      // background, whatever earlier frames drew there.
      EXPECT_TRUE(differences_inside(background, output, composed.placed)) << where;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, RecomposeTest,
                         ::testing::Values(FrameRun{"opening", 97, 61, opening},
                                           FrameRun{"closing", 120, 90, closing},
                                           FrameRun{"anything", 41, 29, anything},
                                           FrameRun{"covering_by_turns", 64, 48, covering_by_turns},
                                           FrameRun{"one_pixel", 1, 1, anything}),
                         [](const ::testing::TestParamInfo<FrameRun>& param) {
                           return param.param.name;
                         });

TEST(RecomposeTest, AnOutputOfAnotherSizeOrHoldingNothingKnownIsComposedWhole) {
  std::mt19937_64 random(7);
  const Bitmap24 background = random_picture(30, 20, random);
  const FrameGeometry g{10, 6, 0.5, 15, 10};
  const Bitmap24 frame = random_picture(10, 6, random);
  Bitmap24 expected;
  effect::compose::compose_frame_into(expected, background, frame, g);
  // With true, the record claims known contents but the output is 12 by 8, not 30 by 20. With
  // false, the size is right but the bytes are random. Either way the box must be the whole
  // output.
  for (const bool holds : {true, false}) {
    Bitmap24 output = random_picture(holds ? 12 : 30, holds ? 8 : 20, random);
    effect::compose::Composed composed{holds, Box{}};
    EXPECT_EQ(effect::compose::recompose_frame_into(output, background, frame, g, composed),
              (Box{0, 0, 30, 20}));
    EXPECT_EQ(first_difference(output, expected), "");
  }
}

}  // namespace
}  // namespace twirlix_test
