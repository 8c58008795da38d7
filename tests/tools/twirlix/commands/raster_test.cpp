#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/tools/twirlix/fixtures/test_pictures.h"
#include "tests/tools/twirlix/fixtures/tool_process.h"
#include "tools/common/png_io.h"

namespace {

using test_support::ScratchDir;

class RasterCommandTest : public testing::Test {
 protected:
  void SetUp() override {
    tools::common::write_png(scratch_.file("form.png"), form_);
    const tools_test::ToolRun run = tools_test::run_tool(
        {"raster", "encode", scratch_.file("form.png"), "--out", scratch_.file("store")}, scratch_);
    ASSERT_EQ(run.exit_code, 0) << run.err;
  }

  tools_test::ToolRun info() const {
    return tools_test::run_tool({"raster", "info", scratch_.file("store")}, scratch_);
  }

  ScratchDir scratch_;
  // 61 × 48: rows of 183 bytes padded to 184, so padding bytes take part in the runs.
  const platform::Surface form_ = tools_test::coded_form(61, 48);
};

// What the component stores leaves out the bottom row (its capture's scan-line window does not
// move it), so the picture comes back whole but for a black bottom row.
TEST_F(RasterCommandTest, EncodeThenDecodeGivesThePictureBackButItsBottomRowIsBlack) {
  const tools_test::ToolRun run = tools_test::run_tool(
      {"raster", "decode", scratch_.file("store"), "--out", scratch_.file("back.png")}, scratch_);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const platform::Surface back = tools::common::read_png(scratch_.file("back.png"), "decoded");
  ASSERT_EQ(back.width(), 61);
  ASSERT_EQ(back.height(), 48);
  platform::Surface expected = form_;
  for (int x = 0; x < expected.width(); ++x) expected.set_pixel(x, 47, platform::Color{});
  EXPECT_EQ(back, expected);
}

// A change cut off half-way leaves files that are not the pair a reader gets: info says so and
// fails, for a record the next reader rolls back and for one it would set aside as damaged.
TEST_F(RasterCommandTest, InfoReportsAPendingOrDamagedChangeRecordAndFails) {
  const std::string record = scratch_.file("store/.twirlix-pair.journal");
  std::string good = "twirlix pair change 1\n";
  for (const char* field : {"Rastr.rrr", ".twirlix-pair.stage-abcdef", ".twirlix-pair.old-0"})
    good += std::string(field) + '\0';
  struct Case {
    const char* what;
    std::string text;
    const char* line;
    const char* why;
  };
  const Case cases[] = {
      {"pending", good, "pending change: yes\n", "the next reader or writer rolls it back"},
      {"damaged", "garbage", "pending change: a damaged record\n",
       "is not a record this library writes, or is cut short: the next reader or writer sets it "
       "aside"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(record, std::ios::binary) << c.text;
    std::filesystem::permissions(
        record, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const tools_test::ToolRun run = info();
    EXPECT_EQ(run.exit_code, 1) << run.err;
    EXPECT_NE(run.out.find(c.line), std::string::npos) << run.out;
    EXPECT_NE(run.err.find(c.why), std::string::npos) << run.err;
  }
}

TEST_F(RasterCommandTest, InfoTellsTheSizeTheRunsAndThatTheStreamIsWhole) {
  EXPECT_EQ(std::filesystem::file_size(scratch_.file("store/Size.sss")), 4u);
  const auto raster_bytes = std::filesystem::file_size(scratch_.file("store/Rastr.rrr"));
  const tools_test::ToolRun run = info();
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::uint64_t runs = (raster_bytes - 4) / 5;
  EXPECT_NE(run.out.find("stored size:  61 x 48\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("runs:         " + std::to_string(runs) + " announced, " +
                         std::to_string(runs) + " records in the file\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("stream:       8832 bytes from the runs, 8832 expected for 61 x 48 "
                         "(184 bytes a row)\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("decodes whole: yes\n"), std::string::npos) << run.out;
}

// A raster file cut short: info says what is missing; decode still gives the picture, black
// where the runs are lost, as the opening effect would show it.
TEST_F(RasterCommandTest, ACutRasterFileDecodesPartlyAndInfoSaysSo) {
  const std::string raster = scratch_.file("store/Rastr.rrr");
  const auto bytes = std::filesystem::file_size(raster);
  std::filesystem::resize_file(raster, bytes - 5 * 10 - 2);  // ten records and a piece of one
  const tools_test::ToolRun report = info();
  ASSERT_EQ(report.exit_code, 0) << report.err;
  EXPECT_NE(report.out.find(" and 3 stray bytes"), std::string::npos) << report.out;
  EXPECT_NE(report.out.find("decodes whole: no (the last "), std::string::npos) << report.out;

  const tools_test::ToolRun run = tools_test::run_tool(
      {"raster", "decode", scratch_.file("store"), "--out", scratch_.file("back.png")}, scratch_);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const platform::Surface back = tools::common::read_png(scratch_.file("back.png"), "decoded");
  EXPECT_EQ(back.pixel(0, 0), form_.pixel(0, 0));
  EXPECT_EQ(back.pixel(60, 46), platform::Color{});  // the lost runs were the last ones
}

TEST_F(RasterCommandTest, OtherFileNamesAreUsedAsTheComponentWouldUseThem) {
  const tools_test::ToolRun run = tools_test::run_tool(
      {"raster", "encode", scratch_.file("form.png"), "--out", scratch_.file("other"),
       "--file-namerastr", "picture.rrr", "--file-namesize", "picture.sss"},
      scratch_);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(std::filesystem::exists(scratch_.file("other/picture.rrr")));
  EXPECT_TRUE(std::filesystem::exists(scratch_.file("other/picture.sss")));
  const tools_test::ToolRun report =
      tools_test::run_tool({"raster", "info", scratch_.file("other"), "--file-namerastr",
                            "picture.rrr", "--file-namesize", "picture.sss"},
                           scratch_);
  EXPECT_EQ(report.exit_code, 0) << report.err;
  EXPECT_NE(report.out.find("decodes whole: yes"), std::string::npos);
}

}  // namespace
