/*
 * Runs the twirlix program with command lines that must fail and checks the exit code, the
 * message, an empty standard output and that no new file is left. The faults are rows of one
 * table, and each row becomes a test with its own scratch directory and freshly made pictures. The
 * rows expect code 1 when a picture cannot be read or the store cannot be used, and 2 for the
 * rest. Separate tests cover the help, output that cannot be written and the shortening of a huge
 * value in a message.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/file_contents.h"
#include "tests/support/test_names.h"
#include "tests/tools/twirlix/fixtures/tool_process.h"
#include "tools/common/png_io.h"
#include "tools/twirlix/output/animation.h"
#include "tools/twirlix/scene/sample_form.h"

namespace {

using test_support::ScratchDir;

// One row of the table. The name becomes part of the test's name, so it has to be unique and made
// of letters and digits. The message is a fragment and may hold "@dir/" as well.
struct ErrorCase {
  const char* name;
  std::vector<std::string> args;  // "@dir/" is replaced by the scratch directory
  int exit_code;
  std::string message;  // must appear on standard error
};

// gtest finds this function through the argument's type, so it must stay in the namespace of
// ErrorCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) {
  *os << c.name;
}

class ToolErrorTest : public testing::TestWithParam<ErrorCase> {
 protected:
  // Makes three pictures for the rows to use: a good one, one cut in half and a text under a .png
  // name. The size 64x48 is repeated in the expected message of FormLargerThanTheDesktop, so the
  // two must change together.
  void SetUp() override {
    tools::common::write_png(scratch_.file("form.png"), tools::twirlix::draw_sample_form(64, 48));
    const std::string good =
        test_support::read_file<std::string>(scratch_.file("form.png")).value();
    // Half of the file keeps the PNG's opening bytes, so it is recognised as a PNG and reported as
    // damaged, while text.png fails earlier for not being one.
    test_support::write_file(scratch_.file("cut.png"), good.substr(0, good.size() / 2));
    test_support::write_file(scratch_.file("text.png"), "not a picture\n");
  }
  ScratchDir scratch_;
};

// The entries of the scratch directory but the run's own files.
std::set<std::string> entries_of(const std::string& dir) {
  // The private TMPDIR and the two output files come from running the tool and would otherwise
  // count as left behind. Only the top level is listed, so a change inside a subdirectory is not
  // seen.
  std::set<std::string> names;
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name != "tmp" && name != "tool.stdout" && name != "tool.stderr") names.insert(name);
  }
  return names;
}

TEST_P(ToolErrorTest, ReportsTheFaultAndFails) {
  // The scratch path is known only once the test runs, so the table writes "@dir/" for it. The
  // five characters are replaced together with their slash, so file("") has to end in one for
  // "@dir/x.gif" to stay a path into the directory.
  const auto in_scratch = [this](std::string text) {
    for (std::size_t at = text.find("@dir/"); at != std::string::npos; at = text.find("@dir/", at))
      text.replace(at, 5, scratch_.file(""));
    return text;
  };
  std::vector<std::string> args = GetParam().args;
  for (std::string& arg : args) arg = in_scratch(arg);
  // Taken after SetUp made its pictures and before the tool starts, so the comparison below shows
  // just what the run added or removed.
  const std::set<std::string> before = entries_of(scratch_.path());
  const tools_test::ToolRun run = tools_test::run_tool(args, scratch_);
  EXPECT_EQ(run.exit_code, GetParam().exit_code) << run.err;
  EXPECT_NE(run.err.find(in_scratch(GetParam().message)), std::string::npos) << run.err;
  EXPECT_EQ(entries_of(scratch_.path()), before) << "a failed run left a file behind";
  // rfind with position 0 can match only at the very start, so this asks whether the first message
  // begins with the program's name.
  EXPECT_EQ(run.err.rfind("twirlix: ", 0), 0u) << run.err;
  EXPECT_EQ(run.out, "");
}

const std::vector<std::string> kGif = {"--out", "@dir/x.gif"};

// Puts the command in front and an --out with a valid suffix at the end, so that the run fails for
// the row's own fault and not for want of an output: {"--turns", "1"} becomes render --turns 1
// --out @dir/x.gif.
std::vector<std::string> render(std::vector<std::string> args) {
  args.insert(args.begin(), "render");
  args.insert(args.end(), kGif.begin(), kGif.end());
  return args;
}

// Rows that test --out itself, or another command, spell out all their words instead of calling
// render(). Some values lie just past a rule: 70000 is above 65535, a form 64 wide does not fit a
// desktop of 60, and "/tmp/" with 100 letters makes 105 characters where 98 are allowed. The angle
// "nan" passes as a number and is then refused by the setter with the message for 0.
// ZeroWidthStepInEnglish also requires the English line to follow the Russian one directly.
INSTANTIATE_TEST_SUITE_P(
    Faults, ToolErrorTest,
    testing::Values(
        ErrorCase{"MissingFormPicture", render({"--form", "@dir/none.png"}), 1,
                  "cannot read the form picture"},
        ErrorCase{"CutFormPicture", render({"--form", "@dir/cut.png"}), 1, "is damaged"},
        ErrorCase{"FormPictureThatIsNoPng", render({"--form", "@dir/text.png"}), 1,
                  "cannot read the form picture"},
        ErrorCase{"CutDesktop", render({"--desktop", "@dir/cut.png", "--size", "8x8"}), 1,
                  "desktop picture"},
        ErrorCase{"FormLargerThanTheDesktop",
                  render({"--form", "@dir/form.png", "--screen", "60x100"}), 2,
                  "the form (64x48) is larger than the desktop (60x100)"},
        ErrorCase{"ZeroWidthStep", render({"--dobwd-create", "0"}), 2,
                  "Свойство DobwdCreate не может равняться 0"},
        ErrorCase{"ZeroWidthStepInEnglish", render({"--dobwd-create", "0"}), 2,
                  "Свойство DobwdCreate не может равняться 0\ntwirlix: DobwdCreate cannot be 0\n"},
        ErrorCase{"EmptySizeNameInEnglish", render({"--file-namesize", ""}), 2,
                  "twirlix: FileNamesize cannot be empty\n"},
        ErrorCase{"TurnsWithTheDefaultsThatDrawNothing", render({"--turns", "1"}), 2,
                  "--turns: the opening of this form draws 0 frames: WdminCreate 320 is already"},
        ErrorCase{"TurnsOfOneFrame",
                  render({"--size", "64x48", "--wdmin-create", "30", "--dobwd-create", "30",
                          "--turns", "1"}),
                  2, "--turns: the opening of this form draws 1 frame, too few to turn"},
        ErrorCase{"TurnsAndTheirStepBoth",
                  render({"--wdmin-create", "8", "--turns", "1", "--dobyg-create", "0.2"}), 2,
                  "give it or --dobyg-create, not both"},
        ErrorCase{"NoTurns", render({"--wdmin-create", "8", "--turns", "0"}), 2,
                  "--turns: '0' is not a number of turns"},
        ErrorCase{"EndlessTurns", render({"--wdmin-create", "8", "--turns", "inf"}), 2,
                  "--turns: 'inf' is not a number of turns"},
        ErrorCase{"StepAboveTheEndWidth", render({"--wdmin-close", "5", "--dobwd-close", "6"}), 2,
                  "Свойство DobwdClose не может быть больше свойства WdminClose"},
        ErrorCase{"NotANumberAngle", render({"--dobyg-close", "nan"}), 2,
                  "Свойство DobygClose не может равняться 0"},
        ErrorCase{"EmptyRasterName", render({"--file-namerastr", ""}), 2,
                  "Свойство FileNamerastr не может быть nil"},
        ErrorCase{"RasterNameOutsideTheStore", render({"--file-namerastr", "..\\victim.txt"}), 1,
                  "does not stay inside the store"},
        ErrorCase{"WidthOutOfRange", render({"--wdmin-create", "70000"}), 2,
                  "--wdmin-create: '70000' is not a whole number from 0 to 65535"},
        ErrorCase{"BadSize", render({"--size", "64"}), 2, "--size: '64' is not of the form WxH"},
        ErrorCase{"UnknownOption", render({"--spin"}), 2, "unknown option --spin"},
        ErrorCase{"NothingToWrite", {"render", "--size", "64x48"}, 2, "render needs --out"},
        // The name's suffix gives the format: one that names none is refused, not written as
        // a GIF under a name that says otherwise.
        ErrorCase{"OutputSuffixOfNoFormat",
                  {"render", "--size", "64x48", "--out", "@dir/life.bmp"},
                  2,
                  "--out '@dir/life.bmp': the name says no animation format; it must end in " +
                      tools::twirlix::animation_suffixes()},
        ErrorCase{"OutputWithoutSuffix",
                  {"render", "--size", "64x48", "--out", "@dir/life"},
                  2,
                  "the name says no animation format"},
        ErrorCase{"StoreTooLong", render({"--store", "/tmp/" + std::string(100, 'd')}), 1,
                  "the component holds at most 98"},
        ErrorCase{"UnknownEffect",
                  {"schedule", "sideways", "--size", "10x10"},
                  2,
                  "schedule takes open or close"},
        ErrorCase{"RasterOfMissingStore",
                  {"raster", "info", "@dir/nothing"},
                  1,
                  "cannot open the size file"},
        ErrorCase{"DecodeWithoutOut",
                  {"raster", "decode", "@dir/nothing"},
                  2,
                  "raster decode needs --out"},
        ErrorCase{"EncodeOfDamagedPicture",
                  {"raster", "encode", "@dir/cut.png", "--out", "@dir/s"},
                  1,
                  "is damaged"},
        ErrorCase{"UnknownCommand", {"spin"}, 2, "unknown command 'spin'"}),
    twirlix_test::NameFromPrintTo());

// Help that was asked for is a result and not a fault: it goes to standard output, starts with the
// usage line and leaves standard error empty.
TEST(ToolHelp, EveryCommandExplainsItself) {
  ScratchDir scratch;
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"},
                                               {"render", "--help"},
                                               {"play", "--help"},
                                               {"raster", "--help"},
                                               {"schedule", "--help"}}) {
    const tools_test::ToolRun run = tools_test::run_tool(args, scratch);
    EXPECT_EQ(run.exit_code, 0) << args[0];
    EXPECT_EQ(run.out.rfind("usage: twirlix", 0), 0u) << run.out;
    EXPECT_EQ(run.err, "");
  }
}

// Help and results that could not be written (/dev/full in standard output's place) were a
// success; `twirlix --help` exited 0.
TEST(ToolOutput, ThatCannotBeWrittenIsAFailure) {
  ScratchDir scratch;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, {"render", "--help"}, {"raster", "--help"}}) {
    // Each write to /dev/full fails as on a full disk, so the tool has to notice this before it
    // exits.
    const tools_test::ToolRun run = tools_test::run_tool(args, scratch,
                                                         {.timeout_seconds = 60,
                                                          .file_size_limit = {},
                                                          .environment = {},
                                                          .stdout_file = "/dev/full"});
    EXPECT_EQ(run.exit_code, 1) << args[0];
    // The whole of standard error is compared, so the failure must be reported once, with the
    // system's own text for it.
    EXPECT_EQ(run.err, "twirlix: cannot write to standard output: No space left on device\n");
  }
}

// A form file's 10 MB file name was echoed whole in the message that refused it.
TEST(ToolMessages, CutAHugeValue) {
  ScratchDir scratch;
  // A small valid form in which just the file name is out of proportion: 10 << 20 is 10485760
  // letters, so the refusal can come from nothing but its length.
  test_support::write_file(scratch.file("huge.dfm"),
                           "object Form1: TForm\n  Width = 64\n  Height = 48\n"
                           "  object Twirlix1: TTwirlix\n    FileNamerastr = '" +
                               std::string(10 << 20, 'A') + "'\n  end\nend\n");
  const tools_test::ToolRun run = tools_test::run_tool(
      {"render", "--form-file", scratch.file("huge.dfm"), "--out", scratch.file("life.gif")},
      scratch);
  EXPECT_EQ(run.exit_code, 1);
  // The output shown on failure is limited to 200 characters too, or a message echoed whole would
  // put 10 MB into the test log.
  EXPECT_LT(run.err.size(), 1000u) << run.err.substr(0, 200);
  // The shortened message must still hold the start of the name, the count of bytes left out and,
  // at the end of its line, the advice on what to change.
  EXPECT_NE(run.err.find("the stored file 'AAAA"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(" more bytes)"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("choose a shorter --store or name\n"), std::string::npos) << run.err;
}

}  // namespace
