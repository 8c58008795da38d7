// Where Compose_Frame puts a frame's pixels, for every composer: the reference, the public fast
// entry points and each kernel.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "effect/compose/frame.h"
#include "tests/effect/compose/composers.h"
#include "tests/effect/compose/pictures.h"
#include "tests/support/test_names.h"

namespace twirlix_test {
namespace {

constexpr Color background_color{0x10, 0x20, 0x30};
constexpr double quarter_turn = 1.5707963267948966;  // π/2 as a double
constexpr double eighth_turn = 0.7853981633974483;   // π/4
constexpr double half_turn = 3.141592653589793;      // π

class ComposeFrameTest : public testing::TestWithParam<Composer> {
 protected:
  Bitmap24 compose(const Bitmap24& background, const Bitmap24& frame,
                   const effect::compose::FrameGeometry& geometry) const {
    return GetParam().compose(background, frame, geometry);
  }
};

// Turns whose landings are exact: a 10 × 10 frame on a 100 × 100 output, centre (50, 50), so the
// frame's centre pixel (5, 5) — x = hw, y = hq counted from 1 — lands at column 49, row 49.
struct ExactTurn {
  const char* name;
  double angle;
  LandingMap landing;
};

const ExactTurn exact_turns[] = {
    {"zero", 0.0,
     [](int x, int y) {
       return Landing{45 + x, 45 + y};
     }},
    {"negative zero", -0.0,
     [](int x, int y) {
       return Landing{45 + x, 45 + y};
     }},
    // Clockwise on the screen: frame rows become columns from right to left.
    {"quarter turn", quarter_turn,
     [](int x, int y) {
       return Landing{53 - y, 45 + x};
     }},
    {"quarter turn back", -quarter_turn,
     [](int x, int y) {
       return Landing{45 + y, 53 - x};
     }},
    {"half turn", half_turn,
     [](int x, int y) {
       return Landing{53 - x, 53 - y};
     }},
};

TEST_P(ComposeFrameTest, ExactTurnsPlaceEveryPixelWhereTheTurnTakesIt) {
  const Bitmap24 background = marked_background(100, 100, background_color);
  const Bitmap24 frame = numbered_frame(10, 10);
  for (const ExactTurn& turn : exact_turns) {
    SCOPED_TRACE(turn.name);
    const Bitmap24 expected = place_by_map(background, frame, turn.landing);
    EXPECT_EQ(first_difference(expected, compose(background, frame, {10, 10, turn.angle, 50, 50})),
              "");
  }
}

TEST_P(ComposeFrameTest, AngleZeroCoversColumns45To55AndRows45To54) {
  const Bitmap24 background = marked_background(100, 100, background_color);
  const Bitmap24 output = compose(background, numbered_frame(10, 10), {10, 10, 0.0, 50, 50});

  EXPECT_EQ(output.pixel(45, 45), numbered_color(0, 0));
  // (0, 0)'s right-neighbour copy is overwritten by the next pixel of the row.
  EXPECT_EQ(output.pixel(46, 45), numbered_color(1, 0));
  EXPECT_EQ(output.pixel(54, 54), numbered_color(9, 9));
  EXPECT_EQ(output.pixel(55, 54), numbered_color(9, 9));
  for (int row = 0; row < 100; ++row) {
    for (int column = 0; column < 100; ++column) {
      const bool covered = column >= 45 && column <= 55 && row >= 45 && row <= 54;
      ASSERT_EQ(output.pixel(column, row) != background_color, covered) << column << "," << row;
    }
  }
}

TEST_P(ComposeFrameTest, QuarterTurnTakesTheCornersClockwise) {
  const Bitmap24 background = marked_background(100, 100, background_color);
  const Bitmap24 output =
      compose(background, numbered_frame(10, 10), {10, 10, quarter_turn, 50, 50});

  // Top left lands at column 53, row 45; the copy of the pixel below it, placed later at column
  // 53, covers it there, and its own copy shows at column 54. Likewise top right at row 54.
  EXPECT_EQ(output.pixel(53, 45), numbered_color(0, 1));
  EXPECT_EQ(output.pixel(54, 45), numbered_color(0, 0));
  EXPECT_EQ(output.pixel(53, 54), numbered_color(9, 1));
  EXPECT_EQ(output.pixel(54, 54), numbered_color(9, 0));
  // The bottom row is placed last, so its corners show where they land.
  EXPECT_EQ(output.pixel(44, 45), numbered_color(0, 9));
  EXPECT_EQ(output.pixel(44, 54), numbered_color(9, 9));
}

TEST_P(ComposeFrameTest, HalfwayRoundsToTheEvenNeighbour) {
  const double angle = angle_whose_cosine_is(0.625);
  ASSERT_FALSE(std::isnan(angle));
  const Bitmap24 background = marked_background(20, 20, background_color);
  const Bitmap24 output = compose(background, numbered_frame(9, 2), {9, 2, angle, 10, 10});

  // A 9 × 2 frame has hw = 4, hq = 1: its top row is the row y = hq, where ry = 0 and
  // X = Round(dx × 0.625) + cx. Pixel (7, 0) has dx = 4, so X − cx = Round(2.5) = 2, and
  // Y − cy = Round(4 × sin) = 3: stores at columns 11 and 12 of row 12, the first covered later by
  // pixel (6, 1). Rounding halves away from zero would have put its copy at column 13.
  EXPECT_EQ(output.pixel(12, 12), numbered_color(7, 0));
  EXPECT_EQ(output.pixel(13, 12), background_color);
}

TEST_P(ComposeFrameTest, WhereTwoPixelsLandTogetherTheLaterOneShows) {
  const Bitmap24 background = marked_background(20, 20, background_color);
  const Bitmap24 output = compose(background, numbered_frame(4, 4), {4, 4, eighth_turn, 10, 10});

  // Turned by π/4, pixels (2, 1) and (3, 1) go to (0.71, 0.71) and (1.41, 1.41) from the centre:
  // both round to (1, 1), columns 10 and 11 of row 10. Pixel (3, 1) is placed later, and pixel
  // (2, 2) later still covers column 10, so nothing of (2, 1) is left.
  EXPECT_EQ(output.pixel(11, 10), numbered_color(3, 1));
  EXPECT_EQ(output.pixel(10, 10), numbered_color(2, 2));
  EXPECT_EQ(positions_of(output, numbered_color(2, 1)), "");
}

TEST_P(ComposeFrameTest, NoFrameLeavesTheBackground) {
  std::mt19937_64 random(7);
  const Bitmap24 background = random_picture(31, 17, random);
  const Bitmap24 frame = random_picture(10, 10, random);
  const struct {
    std::uint32_t w;
    std::int32_t q;
  } sizes[] = {
      {0, 10},  {10, 0},           {0, 0},
      {10, -3}, {0x80000005u, 10}, {10, std::numeric_limits<std::int32_t>::min()},
  };
  for (const auto& size : sizes) {
    SCOPED_TRACE(testing::Message() << size.w << " x " << size.q);
    EXPECT_EQ(
        first_difference(background, compose(background, frame, {size.w, size.q, 0.3, 15, 8})), "");
  }
  EXPECT_EQ(first_difference(background, compose(background, Bitmap24(), {0, 0, 0.3, 15, 8})), "");
}

TEST_P(ComposeFrameTest, NonFiniteAngleLeavesTheBackground) {
  std::mt19937_64 random(8);
  const Bitmap24 background = random_picture(31, 17, random);
  const Bitmap24 frame = random_picture(12, 9, random);
  for (const double angle :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(angle);
    EXPECT_EQ(first_difference(background, compose(background, frame, {12, 9, angle, 15, 8})), "");
  }
}

TEST_P(ComposeFrameTest, FramesLargerThanTheOutputStayInsideItsPixels) {
  std::mt19937_64 random(9);
  const Bitmap24 frame = random_picture(300, 200, random);
  const Bitmap24 background = marked_background(37, 23, background_color);  // one pad byte a row
  for (const double angle : {0.0, 0.3, quarter_turn, 2.5, -1.0, half_turn}) {
    SCOPED_TRACE(angle);
    const Bitmap24 output = compose(background, frame, {300, 200, angle, 18, 11});
    for (int row = 0; row < output.height(); ++row) {
      EXPECT_EQ(output.row(row)[output.stride() - 1], 0xAB) << "row " << row;
    }
    EXPECT_EQ(positions_of(output, background_color), "");  // every pixel covered
  }
}

TEST_P(ComposeFrameTest, CentresFarOutsidePlaceNothing) {
  std::mt19937_64 random(10);
  const Bitmap24 frame = random_picture(30, 20, random);
  const Bitmap24 background = random_picture(37, 23, random);
  constexpr std::int32_t most = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t least = std::numeric_limits<std::int32_t>::min();
  const struct {
    std::int32_t cx, cy;
  } centres[] = {{most, 11}, {least, 11}, {18, most}, {18, least}, {-40, 11}, {18, 60}};
  for (const auto& centre : centres) {
    SCOPED_TRACE(testing::Message() << centre.cx << ", " << centre.cy);
    EXPECT_EQ(first_difference(background,
                               compose(background, frame, {30, 20, 0.2, centre.cx, centre.cy})),
              "");
  }
}

TEST_P(ComposeFrameTest, FrameSmallerThanItsStatedSizeIsAContractViolation) {
  const Bitmap24 background = marked_background(40, 40, background_color);
  const Bitmap24 frame = numbered_frame(5, 4);
  // Caught in debug builds; release builds place only the frame's own pixels, as the reference.
  EXPECT_DEBUG_DEATH(compose(background, frame, {20, 20, 0.3, 20, 20}), "");
#ifdef NDEBUG
  EXPECT_EQ(first_difference(
                effect::compose::reference_compose_frame(background, frame, {20, 20, 0.3, 20, 20}),
                compose(background, frame, {20, 20, 0.3, 20, 20})),
            "");
#endif
}

// An unturned frame as large as the output overwrites all of it, so the fast path may skip the
// background under it; pad bytes and any pixel left uncovered must still come from the
// background. Odd widths have pad bytes; each near miss leaves one edge uncovered.
TEST_P(ComposeFrameTest, UnturnedFramesCoveringTheOutputKeepItsPadBytes) {
  struct Cover {
    const char* name;
    std::uint32_t w;
    std::int32_t q;
    std::int32_t cx;
    std::int32_t cy;
  };
  const Cover covers[] = {
      {"exactly", 7, 5, 3, 2},
      {"larger", 11, 9, 3, 2},
      {"the last copy fills the right column", 6, 5, 3, 2},
      {"left column open", 7, 5, 4, 2},
      {"right column open", 5, 5, 2, 2},
      {"top row open", 7, 5, 3, 3},
      {"bottom row open", 7, 4, 3, 2},
  };
  std::mt19937_64 random(21);
  const Bitmap24 background = random_picture(7, 5, random);
  for (const Cover& cover : covers) {
    SCOPED_TRACE(cover.name);
    const Bitmap24 frame = random_picture(static_cast<int>(cover.w), cover.q, random);
    EXPECT_EQ(
        first_difference(effect::compose::reference_compose_frame(
                             background, frame, {cover.w, cover.q, 0.0, cover.cx, cover.cy}),
                         compose(background, frame, {cover.w, cover.q, 0.0, cover.cx, cover.cy})),
        "");
  }
}

INSTANTIATE_TEST_SUITE_P(Composers, ComposeFrameTest, testing::ValuesIn(all_composers()),
                         twirlix_test::NameFromPrintTo());

// compose_frame_into takes any buffer and any aliasing without harm.
TEST(ComposeFrameInto, ResizesAnOutputOfAnotherSize) {
  std::mt19937_64 random(11);
  const Bitmap24 background = random_picture(33, 21, random);
  const Bitmap24 frame = random_picture(12, 9, random);
  Bitmap24 output(5, 70);
  effect::compose::compose_frame_into(output, background, frame, {12, 9, 0.4, 16, 10});
  EXPECT_EQ(first_difference(
                effect::compose::reference_compose_frame(background, frame, {12, 9, 0.4, 16, 10}),
                output),
            "");
}

TEST(ComposeFrameInto, OutputMayBeTheBackgroundOrTheFrame) {
  std::mt19937_64 random(12);
  const Bitmap24 background = random_picture(33, 21, random);
  const Bitmap24 frame = random_picture(33, 21, random);

  Bitmap24 over_background = background;
  effect::compose::compose_frame_into(over_background, over_background, frame,
                                      {33, 21, 0.4, 16, 10});
  EXPECT_EQ(first_difference(
                effect::compose::reference_compose_frame(background, frame, {33, 21, 0.4, 16, 10}),
                over_background),
            "");

  Bitmap24 over_frame = frame;
  effect::compose::compose_frame_into(over_frame, background, over_frame, {33, 21, 0.4, 16, 10});
  EXPECT_EQ(first_difference(
                effect::compose::reference_compose_frame(background, frame, {33, 21, 0.4, 16, 10}),
                over_frame),
            "");
}

}  // namespace
}  // namespace twirlix_test
