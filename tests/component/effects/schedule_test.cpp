// The frames each effect really tries, read from the calls it made: the stretch of every frame,
// whether the frame reached the screen, and the pauses the clock was asked for.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "tests/component/effects/effect_fixture.h"
#include "tests/support/test_names.h"

namespace effects_test {
namespace {

struct Size {
  std::int64_t w;
  std::int64_t q;
  friend bool operator==(const Size&, const Size&) = default;
};

std::vector<Size> sizes(const std::vector<TracedFrame>& frames) {
  std::vector<Size> out;
  for (const TracedFrame& f : frames) out.push_back(Size{f.w, f.q});
  return out;
}

// The shorter side bounds the frames: at 400 × 300 with step 10, 230 × 172 has a diagonal of about
// 287, while 240 × 180 reaches exactly 300 and is left out, so 23 frames remain, from width 10 to
// 230.
struct OpeningCase {
  int width, height, wdmin, dobwd;
  std::size_t frames;
  Size first, last;
};

void PrintTo(const OpeningCase& c, std::ostream* os) {
  *os << c.width << "x" << c.height << " from " << c.wdmin << " by " << c.dobwd;
}

class OpeningSchedule : public EffectTest, public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(OpeningSchedule, DrawsTheFramesWhoseDiagonalStaysBelowTheShorterSide) {
  const OpeningCase c = GetParam();
  // The opening plays only a stored pair of the form's own size, so one is stored before the
  // effect runs.
  store_pair(10, 10, pattern(c.width, c.height, 2));
  twirlix().SetWdminCreate(static_cast<std::uint16_t>(c.wdmin));
  twirlix().SetDobwdCreate(c.dobwd);
  twirlix().SetDobsleepCreate(7);

  // The clock keeps its pauses across calls, so those from before the opening are counted here and
  // cut off below.
  const std::size_t pauses_before = clock_.pauses().size();
  const std::vector<TracedFrame> frames = run_traced(&TTwirlix::Rotate_Create);

  ASSERT_EQ(frames.size(), c.frames);
  EXPECT_EQ(sizes(frames).front(), c.first);
  EXPECT_EQ(sizes(frames).back(), c.last);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    EXPECT_EQ(frames[i].w, c.wdmin + static_cast<std::int64_t>(i) * c.dobwd);
    EXPECT_TRUE(frames[i].drawn);  // the opening effect shows every frame, even one of no rows
    EXPECT_EQ(frames[i].source_width, c.width);
    EXPECT_EQ(frames[i].source_height, c.height);
  }
  EXPECT_EQ(std::vector<platform::DWORD>(
                clock_.pauses().begin() + static_cast<std::ptrdiff_t>(pauses_before),
                clock_.pauses().end()),
            std::vector<platform::DWORD>(c.frames, 7));
  EXPECT_TRUE(twirlix().effect_done());
  EXPECT_TRUE(twirlix().image_held());
}

INSTANTIATE_TEST_SUITE_P(Cases, OpeningSchedule,
                         ::testing::Values(OpeningCase{400, 300, 10, 10, 23, {10, 8}, {230, 172}},
                                           OpeningCase{300, 400, 10, 10, 17, {10, 13}, {170, 227}},
                                           OpeningCase{100, 100, 1, 1, 70, {1, 1}, {70, 70}},
                                           OpeningCase{300, 100, 1, 1, 94, {1, 0}, {94, 31}}),
                         twirlix_test::NameFromPrintTo());

TEST_F(EffectTest, OpeningRoundsHalvesToEven) {
  store_pair(10, 10, pattern(400, 300, 2));
  twirlix().SetWdminCreate(10);
  twirlix().SetDobwdCreate(10);
  const std::vector<Size> s = sizes(run_traced(&TTwirlix::Rotate_Create));
  ASSERT_GE(s.size(), 3u);
  EXPECT_EQ(s[0], (Size{10, 8}));   // 7.5
  EXPECT_EQ(s[2], (Size{30, 22}));  // 22.5
}

TEST_F(EffectTest, OpeningWithTheDefaultsDrawsNothingYetHoldsThePicture) {
  store_pair(10, 10, pattern(120, 90, 2));
  const platform::Surface before = screen();
  EXPECT_TRUE(run_traced(&TTwirlix::Rotate_Create).empty());
  EXPECT_EQ(screen(), before);
  EXPECT_TRUE(twirlix().effect_done());
  EXPECT_TRUE(twirlix().image_held());
  EXPECT_EQ(platform::live_handles(), (platform::LiveHandles{1, 1, 0}));
}

// The first width is the shorter side divided by the square root of 1 + (height / width)²,
// rounded: 400 × 200 gives 178.9, so 179, whose height 89.5 rounds to 90. Widths then fall by
// dobwd while they stay above wdmin, so 176 by 2 tries 179 and 177 but not 175. The counts tried
// and drawn differ where frames get too flat to show.
struct ClosingCase {
  int width, height, wdmin, dobwd;
  std::vector<Size> first_frames;
  std::size_t tried, drawn;
};

void PrintTo(const ClosingCase& c, std::ostream* os) {
  *os << c.width << "x" << c.height << " down to " << c.wdmin << " by " << c.dobwd;
}

class ClosingSchedule : public EffectTest, public ::testing::WithParamInterface<ClosingCase> {};

TEST_P(ClosingSchedule, ShrinksFromTheShorterSideDownToTheLastWidth) {
  const ClosingCase c = GetParam();
  store_pair(10, 10, pattern(c.width, c.height, 3));
  twirlix().Rotate_Create();  // the defaults hold the picture without drawing
  twirlix().SetWdminClose(static_cast<std::uint16_t>(c.wdmin));
  twirlix().SetDobwdClose(c.dobwd);
  twirlix().SetDobsleepClose(5);

  const std::size_t pauses_before = clock_.pauses().size();
  const std::vector<TracedFrame> frames = run_traced(&TTwirlix::Rotate_Close);

  ASSERT_EQ(frames.size(), c.tried);
  // A case may list a first frame yet expect none, as the one with wdmin 300 does, so both lengths
  // bound the loop.
  for (std::size_t i = 0; i < c.first_frames.size() && i < frames.size(); ++i)
    EXPECT_EQ(sizes(frames)[i], c.first_frames[i]) << "frame " << i;
  std::size_t drawn = 0;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    EXPECT_EQ(frames[i].w, c.first_frames[0].w - static_cast<std::int64_t>(i) * c.dobwd);
    drawn += frames[i].drawn;
  }
  EXPECT_EQ(drawn, c.drawn);
  EXPECT_EQ(clock_.pauses().size() - pauses_before, c.drawn);  // a pause after drawn frames only
  EXPECT_TRUE(twirlix().effect_done());
  EXPECT_FALSE(twirlix().image_held());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClosingSchedule,
    ::testing::Values(ClosingCase{400, 300, 300, 1, {{240, 180}}, 0, 0},
                      ClosingCase{400, 300, 239, 1, {{240, 180}}, 1, 1},
                      ClosingCase{300, 400, 179, 1, {{180, 240}}, 1, 1},
                      ClosingCase{100, 100, 70, 1, {{71, 71}}, 1, 1},
                      ClosingCase{400, 200, 176, 2, {{179, 90}, {177, 88}}, 2, 2},
                      ClosingCase{400, 300, 10, 5, {{240, 180}, {235, 176}}, 46, 46},
                      ClosingCase{400, 100, 1, 1, {{97, 24}}, 96, 92}),
    twirlix_test::NameFromPrintTo());

TEST_F(EffectTest, ClosingSkipsFramesOfLessThanTwoRowsAndKeepsTheirAngle) {
  store_pair(10, 10, pattern(400, 100, 3));
  // A close without a held picture draws nothing; the default opening supplies one and adds no
  // frames of its own.
  twirlix().Rotate_Create();
  twirlix().SetWdminClose(1);
  twirlix().SetDobwdClose(1);
  twirlix().SetDobygClose(0.25);
  std::vector<effect::FrameEvent> events;
  twirlix().set_frame_listener([&](const effect::FrameEvent& e) { events.push_back(e); });

  const std::vector<TracedFrame> frames = run_traced(&TTwirlix::Rotate_Close);

  ASSERT_EQ(frames.size(), 96u);
  std::vector<std::int64_t> skipped;
  for (const TracedFrame& f : frames)
    if (!f.drawn) skipped.push_back(f.w);
  // The height is a quarter of the width: 6 gives 1.5, rounded to 2 and drawn, while 5, 4 and 3
  // round to 1, and 2 gives 0.5, rounded to 0.
  EXPECT_EQ(skipped, (std::vector<std::int64_t>{5, 4, 3, 2}));
  // The listener hears of skipped frames too, so events line up with frames and index 91 is width
  // 97 - 91 = 6.
  ASSERT_EQ(events.size(), frames.size());
  // Frames at w = 6 (drawn), 5, 4, 3, 2 (skipped): the angle stops moving after w = 6.
  const double at6 = events[91].angle;
  // From 0, 91 turns of 0.25 give -22.75 at width 6; its own turn makes -23, which the four
  // skipped frames keep.
  const double after6 = static_cast<double>(static_cast<long double>(at6) - 0.25L);
  for (std::size_t i = 92; i < 96; ++i) EXPECT_EQ(events[i].angle, after6);
}

TEST_F(EffectTest, ClosingTurnsBackByItsStepAfterEachDrawnFrame) {
  store_pair(10, 10, pattern(400, 300, 3));
  twirlix().Rotate_Create();
  twirlix().SetWdminClose(10);
  twirlix().SetDobwdClose(5);
  twirlix().SetDobygClose(0.1);
  std::vector<effect::FrameEvent> events;
  twirlix().set_frame_listener([&](const effect::FrameEvent& e) { events.push_back(e); });
  twirlix().Rotate_Close();
  ASSERT_EQ(events.size(), 46u);
  double angle = 0;
  // The expected angle is summed step by step, rounded to double each time, because EXPECT_EQ
  // compares exactly and i × 0.1 could differ in the last bits.
  for (const effect::FrameEvent& e : events) {
    EXPECT_EQ(e.angle, angle);
    angle = static_cast<double>(static_cast<long double>(angle) - static_cast<long double>(0.1));
  }
  // The 46th frame comes after 45 steps: 45 × 0.1 = 4.5 turned back, and width 240 - 45 × 5 = 15
  // with height 11.25, rounded to 11.
  EXPECT_NEAR(events.back().angle, -4.5, 1e-12);
  EXPECT_EQ(events.back().w, 15u);
  EXPECT_EQ(events.back().q, 11);
}

}  // namespace
}  // namespace effects_test
