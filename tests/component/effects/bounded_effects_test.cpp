// Values the property checks let through but that the effects must still survive: negative width
// steps, the wait-forever pause, a form without width, and an opening while a picture is held.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include "platform/why_report.h"
#include "tests/component/effects/effect_fixture.h"

namespace effects_test {
namespace {

// Keeps the frames' widths in playing order, so a test can compare the whole run, its length
// included, and not just where it ended.
std::vector<std::int64_t> widths(const std::vector<TracedFrame>& frames) {
  std::vector<std::int64_t> out;
  for (const TracedFrame& f : frames) out.push_back(f.w);
  return out;
}

// Each frame adds the step of -5 to the width: 20, 15, 10, 5, 0. The frame of width 0 is still
// reported, and the run must end there rather than go on below zero.
TEST_F(EffectTest, ANegativeOpeningStepShrinksThePictureToNothingAndEnds) {
  store_pair(10, 10, pattern(100, 100, 4));
  twirlix().SetWdminCreate(20);
  twirlix().SetDobwdCreate(-5);
  EXPECT_EQ(widths(run_traced(&TTwirlix::Rotate_Create)),
            (std::vector<std::int64_t>{20, 15, 10, 5, 0}));
  EXPECT_TRUE(twirlix().image_held());
}

TEST_F(EffectTest, ANegativeClosingStepGrowsThePictureToTheFormsWidthAndEnds) {
  store_pair(10, 10, pattern(100, 100, 4));
  // The closing plays the picture an opening left held, so an opening has to run first.
  twirlix().Rotate_Create();
  twirlix().SetWdminClose(10);
  twirlix().SetDobwdClose(-10);
  // Taking away a step of -10 adds 10 each time: 71, 81, 91. The next would be 101, past the 100
  // of the picture, so the run ends.
  EXPECT_EQ(widths(run_traced(&TTwirlix::Rotate_Close)), (std::vector<std::int64_t>{71, 81, 91}));
  EXPECT_FALSE(twirlix().image_held());
  EXPECT_EQ(platform::live_handles(), (platform::LiveHandles{0, 0, 0}));
}

// Every pause over 10 000 ms was cut to 10 000; only the wait-forever value needs mending.
TEST_F(EffectTest, OnlyTheWaitForeverPauseIsMendedEveryOtherIsKept) {
  // The first number is the property as set, the second the pause expected. Just the largest
  // 32-bit value changes, from 4294967295 to 4294967294; its neighbour below and the values around
  // 10000 pass through unaltered.
  store_pair(10, 10, pattern(100, 100, 4));
  const std::pair<std::uint32_t, platform::DWORD> cases[] = {{0, 0},
                                                             {1, 1},
                                                             {10000, 10000},
                                                             {10001, 10001},
                                                             {600000, 600000},
                                                             {4294967294u, 4294967294u},
                                                             {4294967295u, 4294967294u}};
  for (const auto& [property, slept] : cases) {
    SCOPED_TRACE(property);
    twirlix().SetWdminCreate(60);
    twirlix().SetDobwdCreate(5);
    twirlix().SetDobsleepCreate(property);
    twirlix().SetWdminClose(60);
    twirlix().SetDobsleepClose(property);
    // The listener holds this round's vector by reference, so each round sets a new listener
    // before anything plays.
    std::vector<std::uint32_t> reported;
    twirlix().set_frame_listener([&](const effect::FrameEvent& e) { reported.push_back(e.pause); });
    // The clock's list keeps growing from round to round; this marks where the present round's
    // pauses begin.
    const std::size_t before = clock_.pauses().size();
    twirlix().Rotate_Create();
    twirlix().Rotate_Close();
    const std::vector<platform::DWORD> pauses(clock_.pauses().begin() + static_cast<long>(before),
                                              clock_.pauses().end());
    // Without a single pause the loop below would pass having checked nothing.
    ASSERT_FALSE(pauses.empty());
    for (platform::DWORD pause : pauses) EXPECT_EQ(pause, slept);
    for (std::uint32_t pause : reported) EXPECT_EQ(pause, slept);
  }
}

// The stored picture and the form are both 0 wide, so a proportion taken from either width would
// divide by zero. Both effects must report no frames and hold nothing afterwards.
TEST_F(EffectTest, AFormWithoutWidthDividesByNothing) {
  store_pair(10, 10, platform::Surface(0, 50));
  form_.SetBounds(10, 10, 0, 50);
  twirlix().SetWdminCreate(1);
  EXPECT_TRUE(run_traced(&TTwirlix::Rotate_Create).empty());
  EXPECT_TRUE(run_traced(&TTwirlix::Rotate_Close).empty());
  EXPECT_EQ(platform::live_handles(), (platform::LiveHandles{0, 0, 0}));
}

// The second opening must give a new bitmap, and the counts stay at one, one and none, so the
// first picture was released rather than left beside the new one.
TEST_F(EffectTest, OpeningAgainWhileAPictureIsHeldReleasesTheOldOne) {
  store_pair(10, 10, pattern(100, 100, 4));
  twirlix().Rotate_Create();
  ASSERT_TRUE(twirlix().image_held());
  const platform::HBITMAP first = twirlix().image_bitmap();
  twirlix().Rotate_Create();
  EXPECT_TRUE(twirlix().image_held());
  EXPECT_NE(twirlix().image_bitmap(), first);
  EXPECT_EQ(platform::live_handles(), (platform::LiveHandles{1, 1, 0}));
}

TEST_F(EffectTest, DestroyingTheComponentReleasesAHeldPicture) {
  store_pair(10, 10, pattern(100, 100, 4));
  {
    // A component of its own in an inner scope: it is destroyed at the closing brace with its
    // picture still held and no closing played, while the form lives on.
    TTwirlix held(&form_);
    held.Rotate_Create();
    ASSERT_TRUE(held.image_held());
  }
  EXPECT_EQ(platform::live_handles(), (platform::LiveHandles{0, 0, 0}));
}

}  // namespace
}  // namespace effects_test

namespace effects_test {
namespace {

// A form whose far edge lies past the largest coordinate would have the effects work out
// left + width in 32 bits and wrap: it plays nothing, stores nothing and says why. One at the
// very last coordinates still plays, off the screen.
TEST_F(EffectTest, AFormReachingPastTheLargestCoordinatePlaysAndStoresNothing) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  store_pair(10, 10, pattern(100, 100, 4));
  const std::filesystem::path raster = std::filesystem::path(temp_.path()) / "Rastr.rrr";
  // Reads the whole stored picture. A file that cannot be opened gives an empty string, which the
  // check after the first reading rules out.
  const auto bytes = [&] {
    std::ifstream in(raster, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string stored = bytes();
  ASSERT_FALSE(stored.empty());
  struct Case {
    std::int32_t left, top;
    bool plays;
  };
  // With a size of 100, kMax - 99 puts the far edge at kMax + 1, one too far, while kMax - 100
  // puts it at kMax exactly, which fits. The second case passes the limit downwards alone and the
  // third sideways alone, so both directions are tested.
  const Case cases[] = {{kMax - 5, kMax - 5, false},
                        {10, kMax - 99, false},
                        {kMax - 99, 10, false},
                        {kMax - 100, kMax - 100, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.left) + ", " + std::to_string(c.top));
    form_.SetBounds(c.left, c.top, 100, 100);
    // Wipes the reason left by the previous case, which would otherwise satisfy the check below.
    platform::clear_last_why();
    twirlix().Rotate_Create();
    EXPECT_EQ(twirlix().image_held(), c.plays);
    if (!c.plays) {
      EXPECT_THAT(platform::last_why(), ::testing::HasSubstr("largest screen coordinate"));
    }
    form_.Show();
    twirlix().Rotate_Closes();
    // The stored file must stay the same byte for byte in each case, the one that plays included.
    EXPECT_EQ(bytes(), stored);
    EXPECT_EQ(platform::live_handles(), (platform::LiveHandles{0, 0, 0}));
  }
}

}  // namespace
}  // namespace effects_test
