// Compose_Frame's bytes for a handful of cases, worked out once on the Linux build and written
// down as checksums, so that every build (the 32-bit Windows one included) is held to the same
// frames. The cases lean on the 80-bit arithmetic: half-way landings, long rows, turns summed the
// way the effects sum them. A build whose extended arithmetic silently ran at double precision
// would move pixels and miss the checksums; the last test makes the x87 unit run at 53 bits, as
// a host application may leave it, and still expects the same bytes.
//
// TWIRLIX_PRINT_GOLDEN=1 prints the checksums of this build instead of only comparing them.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "effect/Bitmap24.h"
#include "effect/compose/frame.h"
#include "effect/frame_sizes.h"
#include "platform/machine/x87_precision.h"
#include "tests/effect/compose/pictures.h"

#ifdef _WIN32
#include "platform/win32.h"
#endif

namespace {

using effect::Bitmap24;
using twirlix_test::marked_background;
using twirlix_test::numbered_frame;

constexpr int from_schedule = -1;

struct GoldenCase {
  const char* name;
  int width;
  int height;
  int frame_width;
  int frame_height;  // from_schedule: the effects' own frame height for the frame width
  std::function<double()> angle;
  std::uint64_t checksum;
};

// The angle after `frames` turns of `step` from 0, summed as the effects sum them.
double turned(int frames, double step) {
  double angle = 0;
  for (int i = 0; i < frames; ++i) angle = effect::turn(angle, step);
  return angle;
}

std::uint64_t fnv1a(const Bitmap24& picture) {
  std::uint64_t hash = 0xCBF29CE484222325u;
  for (std::size_t i = 0; i < picture.size_bytes(); ++i) {
    hash ^= picture.data()[i];
    hash *= 0x100000001B3u;
  }
  return hash;
}

const std::vector<GoldenCase>& golden_cases() {
  static const std::vector<GoldenCase> cases = {
      {"unturned", 61, 47, 40, 31, [] { return 0.0; }, 0x90F936C037F201B4u},
      {"ten_turns_of_a_tenth", 201, 157, 180, 140, [] { return turned(10, 0.1); },
       0xA2BA307CE517D10Fu},
      {"closing_turns_back", 199, 203, 150, 153, [] { return turned(37, -0.1); },
       0xE887FEC302F11E9Fu},
      {"half_way_columns", 97, 89, 80, 73, [] { return twirlix_test::angle_whose_cosine_is(0.5); },
       0xE09AFA1385BDAD04u},
      {"quarter_turn_and_a_hair", 255, 120, 254, 119, [] { return std::acos(-1.0) / 2 + 1e-9; },
       0x7BC94853E0DFCE55u},
      {"many_turns", 240, 250, 230, 240, [] { return turned(500, 0.1); }, 0xC4FDCDC5B0727F62u},
      {"height_at_a_tie", 100, 109, 50, from_schedule, [] { return turned(3, 0.1); },
       0x54F629697EB980D6u},
  };
  return cases;
}

Bitmap24 compose(const GoldenCase& c, bool reference) {
  const auto w = static_cast<std::uint32_t>(c.frame_width);
  const std::int32_t q =
      c.frame_height == from_schedule ? effect::frame_height(c.width, c.height, w) : c.frame_height;
  const Bitmap24 background = marked_background(c.width, c.height, {0x10, 0x80, 0x20});
  const Bitmap24 frame = numbered_frame(c.frame_width, q);
  const double angle = c.angle();
  return reference ? effect::compose::reference_compose_frame(
                         background, frame, {w, q, angle, c.width / 2, c.height / 2})
                   : effect::compose::Compose_Frame(background, frame,
                                                    {w, q, angle, c.width / 2, c.height / 2});
}

// Frame heights whose exact value lies half-way between two integers: the proportion rounded to
// 64 bits and to 53 bits errs on opposite sides of the tie, so the rounding goes the other way.
struct HeightCase {
  std::int32_t width;
  std::int32_t height;
  std::uint32_t w;
  std::int32_t q;
};

void expect_golden_heights() {
  const HeightCase cases[] = {{14, 29, 7, 14},   {14, 59, 7, 29},   {14, 113, 7, 57},
                              {14, 115, 7, 58},  {14, 225, 7, 112}, {14, 233, 7, 117},
                              {100, 109, 50, 54}};
  for (const HeightCase& c : cases) {
    EXPECT_EQ(effect::frame_height(c.width, c.height, c.w), c.q)
        << c.width << " x " << c.height << " at width " << c.w;
  }
}

bool printing() {
  const char* print = std::getenv("TWIRLIX_PRINT_GOLDEN");
  return print != nullptr && std::string(print) == "1";
}

void expect_golden_bytes() {
  expect_golden_heights();
  for (const GoldenCase& c : golden_cases()) {
    for (const bool reference : {false, true}) {
      const std::uint64_t checksum = fnv1a(compose(c, reference));
      if (printing()) {
        std::printf("%s %s 0x%016" PRIX64 "u\n", c.name, reference ? "reference" : "fast",
                    checksum);
      }
      EXPECT_EQ(checksum, c.checksum) << c.name << (reference ? ", reference" : ", fast kernel");
    }
  }
}

TEST(ComposeFrameGolden, EveryBuildGivesTheBytesWorkedOutOnce) {
  expect_golden_bytes();
}

// The x87 control word as a host may leave it: 53-bit precision, the rest as the caller had.
constexpr std::uint16_t double_precision(std::uint16_t word) {
  return static_cast<std::uint16_t>((word & ~0x0300u) | 0x0200u);
}

TEST(ComposeFrameGolden, ACallerAtDoublePrecisionGetsTheSameBytesAndKeepsItsPrecision) {
  if (!TWIRLIX_HAS_X87) GTEST_SKIP() << "no x87 unit on this machine";
  const std::uint16_t before = platform::machine::x87_control_word();
  const std::uint16_t caller = double_precision(before);
  platform::machine::set_x87_control_word(caller);
  expect_golden_bytes();
  const std::uint16_t after = platform::machine::x87_control_word();
  platform::machine::set_x87_control_word(before);
  EXPECT_EQ(after, caller) << "the numeric core must give the caller its own control word back";
}

#ifdef _WIN32
// A thread made with CreateThread, as a host application makes its own, starts with the x87 at
// 53-bit precision (so does Wine; MinGW's start-up code sets 64 bits only for main and for
// std::thread). The composition on such a thread must give the golden bytes all the same.
struct ThreadRun {
  std::uint16_t start_word = 0;
  std::uint16_t end_word = 0;
  std::vector<std::uint64_t> checksums;
  std::vector<std::int32_t> heights;
};

DWORD WINAPI compose_on_thread(void* parameter) {
  auto& run = *static_cast<ThreadRun*>(parameter);
  run.start_word = platform::machine::x87_control_word();
  for (const GoldenCase& c : golden_cases()) {
    run.checksums.push_back(fnv1a(compose(c, false)));
    run.checksums.push_back(fnv1a(compose(c, true)));
  }
  run.heights.push_back(effect::frame_height(14, 29, 7));
  run.end_word = platform::machine::x87_control_word();
  return 0;
}

TEST(ComposeFrameGolden, AThreadOfCreateThreadGetsTheSameBytes) {
  ThreadRun run;
  const HANDLE thread = ::CreateThread(nullptr, 0, &compose_on_thread, &run, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  ::WaitForSingleObject(thread, platform::infinite);
  ::CloseHandle(thread);

  EXPECT_EQ(run.start_word & 0x0300u, 0x0200u)
      << "the thread did not start at 53-bit precision, so this test proves less; control word 0x"
      << std::hex << run.start_word;
  EXPECT_EQ(run.end_word, run.start_word) << "the caller's precision must come back";
  std::vector<std::uint64_t> expected;
  for (const GoldenCase& c : golden_cases()) expected.insert(expected.end(), 2, c.checksum);
  EXPECT_EQ(run.checksums, expected);
  EXPECT_EQ(run.heights, std::vector<std::int32_t>{14});
}
#endif

}  // namespace
