// The fast Compose_Frame against the reference, byte for byte, over seeded random cases: sizes
// from none to larger than the output, centres on and off the output, and angles where doubles and
// extended reals part (near 0, ±π/2, π, huge, tiny, negative, and exactly halfway cases).
//
// Case n is made from seed n alone. A failure names its seed; TWIRLIX_COMPOSE_SEED=n reruns just
// that case, and TWIRLIX_COMPOSE_CASES=m runs cases 1 to m instead of the default number.

#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "effect/compose/frame.h"
#include "effect/compose/kernels.h"
#include "tests/effect/compose/composers.h"
#include "tests/effect/compose/pictures.h"

namespace twirlix_test {
namespace {

constexpr std::uint64_t default_cases = 1500;

struct Case {
  std::uint64_t seed;
  int width;
  int height;
  std::uint32_t w;
  std::int32_t q;
  double angle;
  std::int32_t cx;
  std::int32_t cy;
};

int uniform(std::mt19937_64& random, int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(random);
}

// One of `count` choices, drawn as uniform(random, 0, count - 1) would draw it.
std::size_t pick(std::mt19937_64& random, std::size_t count) {
  return static_cast<std::size_t>(uniform(random, 0, static_cast<int>(count) - 1));
}

double uniform_real(std::mt19937_64& random, double low, double high) {
  return std::uniform_real_distribution<double>(low, high)(random);
}

// A double a few representable steps away from `angle`.
double steps_from(double angle, int steps) {
  for (; steps > 0; --steps) angle = std::nextafter(angle, std::numeric_limits<double>::max());
  for (; steps < 0; ++steps) angle = std::nextafter(angle, std::numeric_limits<double>::lowest());
  return angle;
}

double random_angle(std::mt19937_64& random) {
  constexpr double pi = 3.141592653589793;
  const double sign = uniform(random, 0, 1) ? 1.0 : -1.0;
  switch (uniform(random, 0, 7)) {
    case 0:
      return uniform_real(random, -4, 4);
    case 1:  // near 0, down to where cos rounds to 1
      return sign * std::ldexp(uniform_real(random, 1, 2), -uniform(random, 1, 60));
    case 2:  // near a multiple of π/2
      return steps_from(sign * uniform(random, 0, 4) * (pi / 2), uniform(random, -3, 3));
    case 3:  // huge
      return sign * std::vector<double>{1e6, 1e6 + 0.5, 12345678.9, 1e15, 1e300}[pick(random, 5)];
    case 4:  // tiny
      return sign * std::vector<double>{1e-300, 5e-324, 1e-17, 0.0}[pick(random, 4)];
    case 5:  // halfway cases: rows and columns through the centre land on exact halves
    case 6: {
      static const std::vector<double> cosines{0.25, 0.625, 0.75, 0.875, -0.375, -0.625, -0.75};
      const double angle = angle_whose_cosine_is(cosines[pick(random, cosines.size())]);
      return std::isnan(angle) ? 0.0 : sign * angle;
    }
    default:  // a multiple of a simple fraction of π, as effects step the angle
      return sign * uniform(random, 1, 24) * pi / uniform(random, 1, 12);
  }
}

Case make_case(std::uint64_t seed) {
  std::mt19937_64 random(seed);
  Case c{};
  c.seed = seed;
  switch (uniform(random, 0, 10)) {
    case 0:  // none or almost none
      c.width = uniform(random, 0, 3);
      c.height = uniform(random, 0, 3);
      c.w = static_cast<std::uint32_t>(uniform(random, 0, 4));
      c.q = uniform(random, 0, 4);
      break;
    case 1:
    case 2: {  // an opening frame: its diagonal below the output's shorter side
      c.width = uniform(random, 20, 260);
      c.height = uniform(random, 20, 200);
      const double diagonal = std::min(c.width, c.height) * uniform_real(random, 0.05, 0.99);
      const double slope = std::atan2(c.height, c.width);
      c.w = static_cast<std::uint32_t>(diagonal * std::cos(slope));
      c.q = static_cast<std::int32_t>(diagonal * std::sin(slope));
      break;
    }
    case 3:  // larger than the output
      c.width = uniform(random, 1, 40);
      c.height = uniform(random, 1, 40);
      c.w = static_cast<std::uint32_t>(uniform(random, 1, 300));
      c.q = uniform(random, 1, 80);
      break;
    case 4: {  // as large as the output or larger, like the closing effect's first frames
      c.width = uniform(random, 30, 220);
      c.height = uniform(random, 30, 160);
      c.w = static_cast<std::uint32_t>(c.width + uniform(random, 0, 40));
      c.q = c.height + uniform(random, 0, 30);
      break;
    }
    default:
      c.width = uniform(random, 1, 64);
      c.height = uniform(random, 1, 64);
      c.w = static_cast<std::uint32_t>(uniform(random, 0, 80));
      c.q = uniform(random, 0, 80);
      break;
  }
  c.angle = random_angle(random);
  c.cx = c.width / 2;
  c.cy = c.height / 2;
  if (uniform(random, 0, 5) == 0) {  // centre anywhere near the output
    c.cx = uniform(random, -60, c.width + 60);
    c.cy = uniform(random, -60, c.height + 60);
  }
  return c;
}

std::string describe(const Case& c) {
  char text[256];
  std::snprintf(text, sizeof text,
                "case %" PRIu64 " (rerun alone: TWIRLIX_COMPOSE_SEED=%" PRIu64
                "): output %d x %d, frame %" PRIu32 " x %" PRId32
                ", angle %.17g (%a), centre %" PRId32 ", %" PRId32,
                c.seed, c.seed, c.width, c.height, c.w, c.q, c.angle, c.angle, c.cx, c.cy);
  return text;
}

// Each kernel with every pixel worked out in extended reals, as for a frame too large for
// doubles to decide (and no shortcut for unturned frames): this checks the fallback itself on
// every pixel.
std::vector<Composer> exact_only_composers() {
  std::vector<Composer> composers;
  for (const effect::compose::Kernel kernel : effect::compose::available_kernels()) {
    composers.push_back({"exact_only", [kernel](const Bitmap24& background, const Bitmap24& frame,
                                                const effect::compose::FrameGeometry& geometry) {
                           Bitmap24 output = background;
                           effect::compose::FramePlan plan =
                               effect::compose::make_plan(output, frame, geometry);
                           plan.doubles_decide = false;
                           plan.translation = false;
                           plan.limit_x = 0;
                           plan.limit_y = 0;
                           effect::compose::place_frame(kernel, output, frame, plan);
                           return output;
                         }});
  }
  return composers;
}

// Each kernel walking every frame that allows it in narrow tiles, asking for the lines of the tiles
// ahead as it goes, so that small frames too are placed in the order that only frames wider than
// any case here get.
std::vector<Composer> narrow_tile_composers() {
  std::vector<Composer> composers;
  for (const effect::compose::Kernel kernel : effect::compose::available_kernels()) {
    composers.push_back({"narrow_tiles", [kernel](const Bitmap24& background, const Bitmap24& frame,
                                                  const effect::compose::FrameGeometry& geometry) {
                           Bitmap24 output = background;
                           effect::compose::FramePlan plan =
                               effect::compose::make_plan(output, frame, geometry);
                           if (plan.tiles_allowed) {
                             plan.tile_columns = 5;
                             plan.prefetch_tiles = true;
                           }
                           if (plan.rows > 0 && plan.columns > 0) {
                             effect::compose::place_frame(kernel, output, frame, plan);
                           }
                           return output;
                         }});
  }
  return composers;
}

// The frame is w × q whenever it is placed at all; with no frame the arguments still go in.
Bitmap24 frame_for(const Case& c, std::mt19937_64& random) {
  const bool placed = c.q >= 1 && static_cast<std::int32_t>(c.w) >= 1;
  return placed ? random_picture(static_cast<int>(c.w), c.q, random) : random_picture(3, 2, random);
}

// Compares every composer with the reference on one case; "" when all agree.
std::string check_case(const Case& c, const std::vector<Composer>& composers) {
  std::mt19937_64 random(c.seed ^ 0x9E3779B97F4A7C15u);
  const Bitmap24 background = random_picture(c.width, c.height, random);
  const Bitmap24 frame = frame_for(c, random);
  const Bitmap24 expected =
      effect::compose::reference_compose_frame(background, frame, {c.w, c.q, c.angle, c.cx, c.cy});
  for (const Composer& composer : composers) {
    const Bitmap24 actual = composer.compose(background, frame, {c.w, c.q, c.angle, c.cx, c.cy});
    const std::string difference = first_difference(expected, actual);
    if (!difference.empty())
      return describe(c) + ": " + composer.name + " differs at " + difference;
  }
  return "";
}

std::uint64_t environment_number(const char* name, std::uint64_t otherwise) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::strtoull(text, nullptr, 10) : otherwise;
}

TEST(ComposeFrameRandom, FastKernelsGiveTheReferenceBytes) {
  std::vector<Composer> fast = fast_composers();
  for (Composer& composer : narrow_tile_composers()) fast.push_back(std::move(composer));
  // The exact-only runs cost as much as the reference, so every fourth case has them.
  std::vector<Composer> fast_and_exact = fast;
  for (Composer& composer : exact_only_composers()) fast_and_exact.push_back(std::move(composer));

  const std::uint64_t single = environment_number("TWIRLIX_COMPOSE_SEED", 0);
  const std::uint64_t first = single != 0 ? single : 1;
  const std::uint64_t last =
      single != 0 ? single : environment_number("TWIRLIX_COMPOSE_CASES", default_cases);
  int failures = 0;
  for (std::uint64_t seed = first; seed <= last && failures < 5; ++seed) {
    const std::string failure = check_case(make_case(seed), seed % 4 == 0 ? fast_and_exact : fast);
    if (!failure.empty()) {
      ADD_FAILURE() << failure;
      ++failures;
    }
  }
}

// The AVX2 kernel forms store offsets from 16-bit words: outputs at its limits (a stride of
// 32 763 bytes, 32 767 rows) and just past them (a stride of 32 768, 32 768 rows, where it hands
// over to the portable kernel), with frames reaching their far edges, turned so that groups take
// both the side-by-side stores and the pixel-by-pixel ones.
TEST(ComposeFrameRandom, OutputsAtTheKernelsWordLimits) {
  const Case cases[] = {
      {1, 10921, 160, 400, 40, 0.3, 10720, 80},   {2, 10922, 160, 400, 40, 0.3, 10720, 80},
      {3, 10921, 40, 600, 20, 0.002, 10700, 20},  {4, 10921, 40, 600, 20, -3.1396, 10700, 20},
      {5, 24, 32767, 16, 600, 0.0005, 12, 32500}, {6, 24, 32768, 16, 600, 0.0005, 12, 32500},
      {7, 300, 32767, 200, 300, 2.5, 150, 32700}, {8, 300, 32768, 200, 300, 2.5, 150, 32700},
  };
  const std::vector<Composer> fast = fast_composers();
  for (const Case& c : cases) {
    const std::string failure = check_case(c, fast);
    EXPECT_TRUE(failure.empty()) << failure;
  }
}

// Frames wide enough that the plan itself walks them in tiles and asks for the lines ahead: rows
// that leave the last block short, centres that put whole blocks outside the output, and
// outputs smaller and larger than the frame.
TEST(ComposeFrameRandom, FramesThePlanWalksInTilesGiveTheReferenceBytes) {
  const Case cases[] = {
      {1, 1800, 60, 1700, 43, 2.5, 900, 30},    {2, 1800, 60, 1700, 43, -2.5, 900, 30},
      {3, 1800, 60, 1700, 45, 2.5, 900, 900},   {4, 400, 300, 1700, 41, 2.4, 200, 150},
      {5, 2000, 900, 1900, 37, 2.6, 1000, 450}, {6, 1800, 60, 1700, 43, 2.5, -40, 70},
  };
  const std::vector<Composer> fast = fast_composers();
  for (const Case& c : cases) {
    const Bitmap24 output(c.width, c.height);
    const Bitmap24 frame(static_cast<int>(c.w), c.q);
    const effect::compose::FramePlan plan =
        effect::compose::make_plan(output, frame, {c.w, c.q, c.angle, c.cx, c.cy});
    EXPECT_GT(plan.tile_columns, 0) << describe(c);
    EXPECT_TRUE(plan.prefetch_tiles) << describe(c);
    const std::string failure = check_case(c, fast);
    EXPECT_TRUE(failure.empty()) << failure;
  }
}

// Each vector kernel alone, on frames of every width from 1 to 40 (so every count of pixels left
// after whole groups of four or eight, and rows that end on the frame buffer's last byte), turned
// where the vector groups do the work, on and off the output's edges. A kernel this machine
// cannot run is skipped, saying so.
class VectorKernelTest : public testing::TestWithParam<effect::compose::Kernel> {};

TEST_P(VectorKernelTest, EveryRowLengthGivesTheReferenceBytes) {
  const effect::compose::Kernel kernel = GetParam();
  if (!effect::compose::kernel_available(kernel)) {
    GTEST_SKIP() << "this machine cannot run the " << effect::compose::kernel_name(kernel)
                 << " compose kernel, so it is not tried here";
  }
  const Composer composer{std::string(effect::compose::kernel_name(kernel)),
                          [kernel](const Bitmap24& background, const Bitmap24& frame,
                                   const effect::compose::FrameGeometry& geometry) {
                            Bitmap24 output(background.width(), background.height());
                            effect::compose::compose_frame_with(kernel, output, background, frame,
                                                                geometry);
                            return output;
                          }};
  const double angles[] = {0.3, 2.5, -1.1, 0.7853981633974483, -2.9};
  std::uint64_t seed = 1;
  for (std::uint32_t w = 1; w <= 40; ++w) {
    for (const double angle : angles) {
      for (const std::int32_t cx : {30, 3, 58}) {
        const Case c{seed++, 61, 47, w, static_cast<std::int32_t>(w % 7 + 9), angle, cx, 23};
        const std::string failure = check_case(c, {composer});
        ASSERT_TRUE(failure.empty()) << failure;
      }
    }
  }
}

// Every kernel of the table but the two every machine runs.
std::vector<effect::compose::Kernel> vector_kernels() {
  std::vector<effect::compose::Kernel> kernels;
  for (const effect::compose::Kernel kernel : effect::compose::all_kernels()) {
    if (kernel != effect::compose::Kernel::reference &&
        kernel != effect::compose::Kernel::portable) {
      kernels.push_back(kernel);
    }
  }
  return kernels;
}

INSTANTIATE_TEST_SUITE_P(Kernels, VectorKernelTest, testing::ValuesIn(vector_kernels()),
                         [](const testing::TestParamInfo<effect::compose::Kernel>& kernel) {
                           return std::string(effect::compose::kernel_name(kernel.param));
                         });

}  // namespace
}  // namespace twirlix_test
