/*
 * Runs the tool as a process on small form files written into a scratch directory, and checks what
 * --form-file makes of them through the exit code and the printed text. The fixture wraps the
 * property lines a test supplies in a 64x48 form; the tests of an unknown class and of a huge size
 * write their own file. A refused value or a clash with another option ends with exit code 2,
 * while a file whose form cannot be used ends with 1.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/file_contents.h"
#include "tests/tools/twirlix/fixtures/tool_process.h"

namespace {

using test_support::ScratchDir;

class FormFileOptionTest : public testing::Test {
 protected:
  // The values are pasted in just before the component's closing end, so each needs its own line
  // with its own newline; an empty string leaves a component with no stored properties.
  std::string form_file(const std::string& twirlix_values) {
    const std::string path = scratch_.file("Form1.dfm");
    test_support::write_file(path,
                             "object Form1: TForm\n"
                             "  Width = 64\n"
                             "  Height = 48\n"
                             "  object Twirlix1: TTwirlix\n" +
                                 twirlix_values + "  end\nend\n");
    return path;
  }
  ScratchDir scratch_;
};

// The file's form gives the size and its stored values reach the component; the options then
// come on top.
TEST_F(FormFileOptionTest, StoredValuesAndTheFormsSizeAreUsed) {
  const std::string file = form_file("    WdminCreate = 8\n    DobwdCreate = 8\n");
  tools_test::ToolRun run =
      tools_test::run_tool({"schedule", "open", "--form-file", file}, scratch_);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // Each step adds the stored 8 to the width, and the height follows the form's shape: 8 * 48 / 64
  // = 6.
  EXPECT_EQ(run.out,
            "8 6 0 drawn\n16 12 0.10000000000000001 drawn\n"
            "24 18 0.20000000000000001 drawn\n32 24 0.30000000000000004 drawn\n");
  run = tools_test::run_tool(
      {"schedule", "open", "--form-file", file, "--dobwd-create", "4", "--dobyg-create", "1"},
      scratch_);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // The option's step of 4 replaces the stored 8, so the opening takes twice the four lines above.
  EXPECT_EQ(tools_test::lines_of(run.out).size(), 8u);
}

TEST_F(FormFileOptionTest, AValueTheSetterRefusesIsReportedWithItsMessage) {
  const tools_test::ToolRun run =
      tools_test::run_tool({"render", "--form-file", form_file("    DobygClose = 0\n"), "--screen",
                            "160x120", "--frames", scratch_.file("f")},
                           scratch_);
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_NE(run.err.find("Свойство DobygClose не может равняться 0"), std::string::npos) << run.err;
}

TEST_F(FormFileOptionTest, AFormOfAnotherSizeThanTheFilesIsRefused) {
  const tools_test::ToolRun run = tools_test::run_tool(
      {"schedule", "open", "--form-file", form_file(""), "--size", "100x100"}, scratch_);
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_NE(run.err.find("the form file stores a form of 64x48 but the form given is 100x100"),
            std::string::npos)
      << run.err;
}

TEST_F(FormFileOptionTest, AFileThatCannotBeReadIsReported) {
  const std::string path = scratch_.file("broken.dfm");
  test_support::write_file(path, "object Form1: TForm\n  object X: TNoSuchClass\n  end\nend\n");
  const tools_test::ToolRun run =
      tools_test::run_tool({"schedule", "open", "--form-file", path}, scratch_);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("cannot load the form file"), std::string::npos) << run.err;
}

TEST_F(FormFileOptionTest, AHugeStoredFormIsRefusedBeforeAnythingIsDrawn) {
  const std::string path = scratch_.file("huge.dfm");
  // Width times height is 6,000,000,000, more than a 32-bit int holds, though each side alone
  // fits.
  test_support::write_file(path,
                           "object Form1: TForm\n  Width = 2000000000\n  Height = 3\n"
                           "  object Twirlix1: TTwirlix\n  end\nend\n");
  const tools_test::ToolRun run =
      tools_test::run_tool({"schedule", "open", "--form-file", path}, scratch_);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("stores a form of 2000000000x3"), std::string::npos) << run.err;
}

}  // namespace
