/*
 * Runs the tool's render command and checks the pictures and text it leaves behind. The
 * parameterised fixture writes a form and a desktop picture into a scratch directory and has the
 * tool render them into numbered frames. The test bodies read those frames back and compare them
 * with pictures worked out by the shared fixtures. The run happens in SetUp, so a body only looks
 * at results and depends on no other test. The remaining tests run the tool twice in one scratch
 * directory, to see what the second run does with the frames or the stored pair.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/test_names.h"
#include "tests/tools/twirlix/commands/frame_model.h"
#include "tests/tools/twirlix/fixtures/test_pictures.h"
#include "tests/tools/twirlix/fixtures/tool_process.h"
#include "tools/common/png_io.h"

namespace {

using test_support::ScratchDir;
using tools_test::FormPlace;

// 64 × 48 on 160 × 120. Opening: widths 8, 16, 24, 32 (40 × 30 reaches the shorter side 48);
// closing from 38 × 28 by 8: 38, 30, 22, 14, turned by a billionth of a radian per frame, which
// rounds every position as an unturned frame does.
const std::vector<std::string> kProperties = {"--wdmin-create", "8",    "--dobwd-create",    "8",
                                              "--dobyg-create", "0.3",  "--dobsleep-create", "40",
                                              "--wdmin-close",  "8",    "--dobwd-close",     "8",
                                              "--dobyg-close",  "1e-9", "--dobsleep-close",  "20"};

struct Placement {
  const char* name;
  std::vector<std::string> at;  // the --at option, or none for centred
  // The form's top left corner, which has to agree with `at`. Centred, it is ((160 - 64) / 2, (120
  // - 48) / 2) = (48, 36).
  FormPlace place;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// Placement.
void PrintTo(const Placement& c, std::ostream* os) {
  *os << c.name;
}

// GoogleTest builds a new fixture for each body and placement, so the tool runs afresh each time,
// in a scratch directory of its own.
class RenderFramesTest : public testing::TestWithParam<Placement> {
 protected:
  void SetUp() override {
    tools::common::write_png(scratch_.file("form.png"), form_);
    tools::common::write_png(scratch_.file("desktop.png"), desktop_);
    std::vector<std::string> args = {"render",
                                     "--form",
                                     scratch_.file("form.png"),
                                     "--desktop",
                                     scratch_.file("desktop.png"),
                                     "--frames",
                                     scratch_.file("frames")};
    // The centred case adds nothing here, so it also checks where the form goes when no --at is
    // given.
    args.insert(args.end(), GetParam().at.begin(), GetParam().at.end());
    args.insert(args.end(), kProperties.begin(), kProperties.end());
    run_ = tools_test::run_tool(args, scratch_);
    // A fatal failure in SetUp keeps the test body from running, so no body looks for frames of a
    // failed run.
    ASSERT_EQ(run_.exit_code, 0) << run_.err;
  }

  platform::Surface frame(const std::string& name) const {
    return tools::common::read_png(scratch_.file("frames/" + name), name);
  }
  // Counts names that begin with the prefix: rfind from position 0 can match only there. The
  // hyphen in "close-" matters, since closed.png lies in the same directory and must not be
  // counted.
  int count_frames(const std::string& prefix) const {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(scratch_.file("frames"))) {
      count += entry.path().filename().string().rfind(prefix, 0) == 0;
    }
    return count;
  }

  ScratchDir scratch_;
  // The widths, heights and positions expected below are worked out from these two sizes; changing
  // one means working them out again.
  const platform::Surface form_ = tools_test::coded_form(64, 48);
  const platform::Surface desktop_ = tools_test::coded_desktop(160, 120);
  tools_test::ToolRun run_;
};

TEST_P(RenderFramesTest, WritesOneFramePerDrawnFrameAndSummarisesEachEffect) {
  EXPECT_EQ(count_frames("open-"), 4);
  // The widths are 38, 30, 22 and 14; the next, 6, would be below the minimum of 8.
  EXPECT_EQ(count_frames("close-"), 4);
  EXPECT_TRUE(std::filesystem::exists(scratch_.file("frames/open-0001.png")));
  EXPECT_TRUE(std::filesystem::exists(scratch_.file("frames/close-0004.png")));
  const std::vector<std::string> lines = tools_test::lines_of(run_.out);
  // Must be fatal, because the next checks index the first two lines.
  ASSERT_GE(lines.size(), 2u) << run_.out;
  // Only the start of the line is compared; what follows the last comma is left open.
  EXPECT_EQ(lines[0].rfind("opening: 4 frames drawn, 0 skipped, ", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind("closing: 4 frames drawn, 0 skipped, ", 0), 0u) << lines[1];
}

// The first frame has angle 0, so the comparison can be exact. Its width is the minimum, 8, and
// its height 8 * 48 / 64 = 6.
TEST_P(RenderFramesTest, FirstOpeningFrameIsTheStoredImageScaledAndCentred) {
  EXPECT_EQ(frame("open-0001.png"),
            tools_test::expected_unturned_frame(desktop_, form_, GetParam().place, 8, 6));
}

// The height 14 * 48 / 64 = 10.5 is expected as 10. By the fourth frame the turn is 3e-9 radians,
// which moves a corner some 9 pixels from the centre by far less than a pixel.
TEST_P(RenderFramesTest, LastClosingFrameIsTheSmallestWidthAboveTheMinimum) {
  EXPECT_EQ(frame("close-0004.png"),
            tools_test::expected_unturned_frame(desktop_, form_, GetParam().place, 14, 10));
}

// The fourth frame has turned by three steps of 0.3. The check only shows that it differs from the
// unturned picture, not that the angle is right.
TEST_P(RenderFramesTest, LaterOpeningFramesAreTurned) {
  // 0.9 radians: not the unturned picture of the same size.
  EXPECT_NE(frame("open-0004.png"),
            tools_test::expected_unturned_frame(desktop_, form_, GetParam().place, 32, 24));
}

// A turned frame fits inside the form at any angle because its diagonal is shorter than the form's
// shorter side, 48: 32 x 24 has a diagonal of 40, and 38 x 28 one of about 47.2.
TEST_P(RenderFramesTest, NoFrameTouchesTheScreenOutsideTheForm) {
  for (const char* name :
       {"open-0001.png", "open-0002.png", "open-0003.png", "open-0004.png", "close-0001.png",
        "close-0002.png", "close-0003.png", "close-0004.png"}) {
    EXPECT_EQ(tools_test::differences_outside_form(frame(name), desktop_, form_, GetParam().place),
              0)
        << name;
  }
}

// The whole screen is compared, so the place where the form stood must show the desktop again.
TEST_P(RenderFramesTest, ScreenAfterTheEndIsTheDesktop) {
  EXPECT_EQ(frame("closed.png"), desktop_);
}

// At (3, 70) the form ends at row 118 of 120, still wholly on the screen. At x = -10 its first ten
// columns are cut off.
INSTANTIATE_TEST_SUITE_P(Placements, RenderFramesTest,
                         testing::Values(Placement{"Centred", {}, {48, 36}},
                                         Placement{"NearTheBottomLeft", {"--at", "3,70"}, {3, 70}},
                                         Placement{
                                             "PartlyOffTheLeftEdge", {"--at", "-10,5"}, {-10, 5}}),
                         twirlix_test::NameFromPrintTo());

// A second render into the same directory leaves no frame of the first behind.
TEST(RenderFramesDirectory, FramesOfAnEarlierRenderAreReplaced) {
  ScratchDir scratch;
  const std::vector<std::string> common = {
      "render", "--size", "64x48", "--screen", "160x120", "--frames", scratch.file("frames")};
  std::vector<std::string> longer = common;
  // Widths 4, 8 and so on to 36 make nine frames; 40 x 30 has a diagonal of 50, past the shorter
  // side 48.
  longer.insert(longer.end(), {"--wdmin-create", "4", "--dobwd-create", "4"});
  ASSERT_EQ(tools_test::run_tool(longer, scratch).exit_code, 0);
  // Without this the later check that open-0005.png is gone could pass because it had never been
  // written.
  ASSERT_TRUE(std::filesystem::exists(scratch.file("frames/open-0009.png")));
  std::vector<std::string> shorter = common;
  // Widths 8, 16, 24 and 32 make four frames, so numbers 5 to 9 can only come from the first run.
  shorter.insert(shorter.end(), {"--wdmin-create", "8", "--dobwd-create", "8"});
  ASSERT_EQ(tools_test::run_tool(shorter, scratch).exit_code, 0);
  EXPECT_TRUE(std::filesystem::exists(scratch.file("frames/open-0004.png")));
  EXPECT_FALSE(std::filesystem::exists(scratch.file("frames/open-0005.png")));
  EXPECT_TRUE(std::filesystem::exists(scratch.file("frames/closed.png")));
}

// The default store is private and goes away; --store keeps the pair where it is asked.
TEST(RenderStore, DefaultStoreLeavesNothingAndGivenStoreKeepsThePair) {
  ScratchDir scratch;
  const std::vector<std::string> base = {
      "render", "--size", "64x48", "--screen", "160x120", "--frames", scratch.file("frames")};
  ASSERT_EQ(tools_test::run_tool(base, scratch).exit_code, 0);
  // The private store is made under this directory, and is_empty throws if the directory itself is
  // missing.
  EXPECT_TRUE(std::filesystem::is_empty(scratch.file("tmp")));
  std::vector<std::string> kept = base;
  kept.insert(kept.end(), {"--store", scratch.file("store")});
  ASSERT_EQ(tools_test::run_tool(kept, scratch).exit_code, 0);
  // Width and height take two bytes each.
  EXPECT_EQ(std::filesystem::file_size(scratch.file("store/Size.sss")), 4u);
  EXPECT_TRUE(std::filesystem::exists(scratch.file("store/Rastr.rrr")));
}

// A store that already holds a picture of the form's size plays from it in the first showing
// too, as the component would; the summary says so.
TEST(RenderStore, AStoredPictureOfTheSameSizePlaysInTheFirstShowing) {
  ScratchDir scratch;
  const std::vector<std::string> args = {"render",
                                         "--size",
                                         "64x48",
                                         "--screen",
                                         "160x120",
                                         "--frames",
                                         scratch.file("frames"),
                                         "--store",
                                         scratch.file("store"),
                                         "--wdmin-create",
                                         "8",
                                         "--dobwd-create",
                                         "8"};
  // The store starts out absent, so this run is the one that fills it; the second, with the same
  // arguments, finds a pair of the right size.
  ASSERT_EQ(tools_test::run_tool(args, scratch).exit_code, 0);
  const tools_test::ToolRun again = tools_test::run_tool(args, scratch);
  ASSERT_EQ(again.exit_code, 0) << again.err;
  // Searched for anywhere in the output, as the test does not depend on which line carries it.
  EXPECT_NE(again.out.find("first showing, opening: 4 frames drawn"), std::string::npos)
      << again.out;
}

}  // namespace
