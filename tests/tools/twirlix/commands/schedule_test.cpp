/*
 * Runs the tool's schedule command and checks the list of frames it prints for an opening or a
 * closing, without looking at pictures. `schedule` runs the tool and passes its output to
 * `parse_schedule`, which checks the form of each line while turning it into a Frame. The table of
 * cases checks frame counts and chosen sizes; the later tests check how width, angle and the drawn
 * state change from one frame to the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_names.h"
#include "tests/tools/twirlix/fixtures/tool_process.h"

namespace {

using test_support::ScratchDir;

struct Frame {
  unsigned w = 0;
  int q = 0;
  double angle = 0;
  bool drawn = false;
};

// Each line must be exactly "w q angle drawn|skipped", the angle given whole in %.17g.
std::vector<Frame> parse_schedule(const std::string& out) {
  // The checks here are EXPECT, since GoogleTest's fatal assertions need a function that returns
  // void. A bad line is reported and still yields a frame.
  std::vector<Frame> frames;
  for (const std::string& line : tools_test::lines_of(out)) {
    std::istringstream in(line);
    Frame frame;
    std::string angle, state, rest;
    in >> frame.w >> frame.q >> angle >> state;
    // A fifth word on the line makes this extraction succeed and the check fail. A line with too
    // few words is caught by the next check, as `state` stays empty.
    EXPECT_FALSE(in >> rest) << line;
    EXPECT_TRUE(state == "drawn" || state == "skipped") << line;
    char* end = nullptr;
    frame.angle = std::strtod(angle.c_str(), &end);
    // strtod stops at the first character it cannot use, so the end of the string means the whole
    // word was a number.
    EXPECT_EQ(*end, '\0') << line;
    char again[64];
    // Seventeen significant digits identify a double exactly, so printing it again must give the
    // same text. An angle written as 0.1 would fail, because it prints as 0.10000000000000001.
    std::snprintf(again, sizeof again, "%.17g", frame.angle);
    EXPECT_EQ(angle, again) << line;
    frame.drawn = state == "drawn";
    frames.push_back(frame);
  }
  return frames;
}

std::vector<Frame> schedule(const std::vector<std::string>& args) {
  ScratchDir scratch;
  std::vector<std::string> full = {"schedule"};
  full.insert(full.end(), args.begin(), args.end());
  const tools_test::ToolRun run = tools_test::run_tool(full, scratch);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // Even a successful run must leave stderr empty.
  EXPECT_EQ(run.err, "");
  return parse_schedule(run.out);
}

// Index 0 with `from_end` is the last frame.
struct SizeAt {
  std::size_t index;  // from the start, or from the end when `from_end`
  bool from_end;
  unsigned w;
  int q;
};

struct Case {
  const char* name;
  std::vector<std::string> args;
  // Counts every frame listed, whether drawn or skipped.
  std::size_t frames;
  std::vector<SizeAt> sizes;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class ScheduleTest : public testing::TestWithParam<Case> {};

TEST_P(ScheduleTest, ListsTheFramesTheEffectTries) {
  const Case& c = GetParam();
  const std::vector<Frame> frames = schedule(c.args);
  // Fatal, because the loop indexes `frames` and a short list would be read out of bounds.
  ASSERT_EQ(frames.size(), c.frames);
  for (const SizeAt& at : c.sizes) {
    const Frame& f = frames[at.from_end ? frames.size() - 1 - at.index : at.index];
    EXPECT_EQ(f.w, at.w) << (at.from_end ? "from the end " : "at ") << at.index;
    EXPECT_EQ(f.q, at.q) << (at.from_end ? "from the end " : "at ") << at.index;
  }
}

// Opening goes on while the diagonal is below the form's shorter side: for 400x300, 230 is listed
// but 240 x 180 has a diagonal of exactly 300. Closing starts near that limit and stops before the
// minimum: 240 down to 11 makes 230 frames in steps of 1. Expected heights are rounded to nearest,
// halves to even: 172.5 gives 172 and 89.5 gives 90. With the default widths both lists are empty,
// so no sizes are given.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, ScheduleTest,
    testing::Values(
        Case{"Opening400x300",
             {"open", "--size", "400x300", "--wdmin-create", "10", "--dobwd-create", "10"},
             23,
             {{0, false, 10, 8}, {2, false, 30, 22}, {0, true, 230, 172}}},
        Case{"Opening300x400",
             {"open", "--size", "300x400", "--wdmin-create", "10", "--dobwd-create", "10"},
             17,
             {{0, false, 10, 13}, {0, true, 170, 227}}},
        Case{"Opening100x100",
             {"open", "--size", "100x100", "--wdmin-create", "1", "--dobwd-create", "1"},
             70,
             {{0, false, 1, 1}, {0, true, 70, 70}}},
        Case{"Opening300x100",
             {"open", "--size", "300x100", "--wdmin-create", "1", "--dobwd-create", "1"},
             94,
             {{0, false, 1, 0}, {0, true, 94, 31}}},
        Case{"Closing400x300",
             {"close", "--size", "400x300", "--wdmin-close", "10"},
             230,
             {{0, false, 240, 180}}},
        Case{"Closing300x400",
             {"close", "--size", "300x400", "--wdmin-close", "10"},
             170,
             {{0, false, 180, 240}}},
        Case{"Closing100x100",
             {"close", "--size", "100x100", "--wdmin-close", "10"},
             61,
             {{0, false, 71, 71}}},
        Case{"Closing400x200",
             {"close", "--size", "400x200", "--wdmin-close", "10", "--dobwd-close", "2"},
             85,
             {{0, false, 179, 90}, {1, false, 177, 88}}},
        Case{"Closing400x300By5",
             {"close", "--size", "400x300", "--wdmin-close", "10", "--dobwd-close", "5"},
             46,
             {{0, false, 240, 180}, {0, true, 15, 11}}},
        Case{"OpeningWithTheDefaults", {"open", "--size", "400x300"}, 0, {}},
        Case{"ClosingWithTheDefaults", {"close", "--size", "400x300"}, 0, {}}),
    twirlix_test::NameFromPrintTo());

TEST(Schedule, OpeningWidthsAndAnglesGrowStepByStep) {
  const std::vector<Frame> frames = schedule({"open", "--size", "400x300", "--wdmin-create", "10",
                                              "--dobwd-create", "10", "--dobyg-create", "0.25"});
  ASSERT_EQ(frames.size(), 23u);
  for (std::size_t k = 0; k < frames.size(); ++k) {
    EXPECT_EQ(frames[k].w, 10 + 10 * k);
    EXPECT_NEAR(frames[k].angle, 0.25 * static_cast<double>(k), 1e-12);
    EXPECT_TRUE(frames[k].drawn);
  }
  // Exact, unlike the check with a tolerance above: the first frame is not turned at all.
  EXPECT_EQ(frames[0].angle, 0.0);
}

// No --dobyg-close is given, so this also fixes the default step at 0.1 radians, counted
// downwards.
TEST(Schedule, ClosingTurnsBackByTheStepFromZero) {
  const std::vector<Frame> frames =
      schedule({"close", "--size", "400x300", "--wdmin-close", "10", "--dobwd-close", "5"});
  ASSERT_EQ(frames.size(), 46u);
  for (std::size_t k = 0; k < frames.size(); ++k) {
    EXPECT_EQ(frames[k].w, 240 - 5 * k);
    // 0.1 has no exact binary form, so an angle reached by repeated steps may differ from the
    // product in its last digits.
    EXPECT_NEAR(frames[k].angle, -0.1 * static_cast<double>(k), 1e-12);
  }
}

// The narrow end of a wide form: frames one row high or less read back no rows and are skipped,
// without turning; the widths go on shrinking.
TEST(Schedule, ClosingSkipsFramesOfOneRowOrLessAndKeepsTheirAngle) {
  const std::vector<Frame> frames =
      schedule({"close", "--size", "400x100", "--wdmin-close", "1", "--dobwd-close", "1"});
  ASSERT_EQ(frames.size(), 96u);  // w = 97 down to 2
  EXPECT_EQ(frames.front().w, 97u);
  EXPECT_EQ(frames.front().q, 24);
  // Heights are a quarter of the width, rounded: 5 gives 1.25 and so 1, while 2 gives 0.5 and so
  // 0. Width 6 gives 1.5, rounded to 2, and is the last one drawn.
  const std::vector<std::pair<unsigned, int>> skipped = {{5, 1}, {4, 1}, {3, 1}, {2, 0}};
  for (std::size_t i = 0; i < skipped.size(); ++i) {
    const Frame& f = frames[frames.size() - skipped.size() + i];
    EXPECT_EQ(f.w, skipped[i].first);
    EXPECT_EQ(f.q, skipped[i].second);
    EXPECT_FALSE(f.drawn);
    // Compared exactly with the first skipped frame, as no step may be added between skipped
    // frames.
    EXPECT_EQ(f.angle, frames[frames.size() - skipped.size()].angle);
  }
  const Frame& last_drawn = frames[frames.size() - skipped.size() - 1];
  EXPECT_TRUE(last_drawn.drawn);
  EXPECT_EQ(last_drawn.w, 6u);
  // The step after the last drawn frame is still taken, so the skipped frames stand one step
  // further, at about -9.2 after -9.1.
  EXPECT_NEAR(frames.back().angle, last_drawn.angle - 0.1, 1e-12);
  // The count is added on the left to keep the unsigned arithmetic from wrapping; it covers the 92
  // frames before the skipped ones.
  for (std::size_t i = 0; i + skipped.size() < frames.size(); ++i) EXPECT_TRUE(frames[i].drawn);
}

}  // namespace
