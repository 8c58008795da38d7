// What the tool says of itself and of what it did: its version, the examples of its help (each
// runs as written), --turns (the turn per frame worked out for the form), why an effect drew no
// frame, counts with their nouns, and the bash completion (it offers what --help names).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/file_contents.h"
#include "tests/support/test_names.h"
#include "tests/tools/twirlix/fixtures/tool_process.h"
#include "tools/common/properties/frame_counts.h"

namespace {

using test_support::ScratchDir;
using tools_test::lines_of;
using tools_test::run_tool;
using tools_test::ToolRun;

// One line of `twirlix schedule`: "w q angle drawn|skipped".
struct ScheduledFrame {
  unsigned w = 0;
  int q = 0;
  double angle = 0;
  bool drawn = false;
};

// Runs the schedule command and reads its standard output back, one frame a line. args starts with
// the effect's own command, open or close. A helper that returns a value cannot use gtest's ASSERT
// macros, so a failed run is recorded and whatever it printed is still returned; callers that
// index the frames check the size first.
std::vector<ScheduledFrame> schedule(const std::vector<std::string>& args,
                                     const ScratchDir& scratch) {
  std::vector<std::string> command{"schedule"};
  command.insert(command.end(), args.begin(), args.end());
  const ToolRun run = run_tool(command, scratch);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::vector<ScheduledFrame> frames;
  for (const std::string& line : lines_of(run.out)) {
    std::istringstream in(line);
    ScheduledFrame frame;
    std::string state;
    in >> frame.w >> frame.q >> frame.angle >> state;
    // Any word but "drawn" counts as skipped, and so does a line too short to hold one, since
    // state then stays empty.
    frame.drawn = state == "drawn";
    frames.push_back(frame);
  }
  return frames;
}

// effect is the ending of the option names: "64x48", "create", 40, -3 gives --size 64x48
// --wdmin-create 40 --dobwd-create -3. The command itself is left out, so callers put open or
// close in front.
std::vector<std::string> form_args(const std::string& size, const std::string& effect, int first,
                                   int step) {
  return {"--size",
          size,
          "--wdmin-" + effect,
          std::to_string(first),
          "--dobwd-" + effect,
          std::to_string(step)};
}

TEST(ToolVersion, NamesTheToolAndTheProjectsVersion) {
  ScratchDir scratch;
  const ToolRun run = run_tool({"--version"}, scratch);
  EXPECT_EQ(run.exit_code, 0);
  // regex_match must cover the whole output, so a missing newline or a second line fails too.
  EXPECT_TRUE(std::regex_match(run.out, std::regex("twirlix [0-9]+\\.[0-9]+\\.[0-9]+\n")))
      << run.out;
  EXPECT_EQ(run.err, "");
}

// The examples that end `twirlix --help` (and so the man page's EXAMPLES), one command each,
// continued over lines ending in a backslash.
std::vector<std::string> help_examples(const std::string& help) {
  std::vector<std::string> examples;
  // The 11 skipped below is the length of this heading with both its newlines. Without the heading
  // the list comes back empty, and the caller's minimum of three examples fails.
  const std::size_t at = help.find("\nexamples:\n");
  if (at == std::string::npos) return examples;
  // False at the start, so the first line goes to push_back and examples.back() is not called on
  // an empty list.
  bool continued = false;
  for (std::string line : lines_of(help.substr(at + 11))) {
    const bool continues = !line.empty() && line.back() == '\\';
    // The backslash goes, and so does the next line's indent; a space joins the two. A space left
    // before the backslash makes that two spaces, which the shell reads as one.
    if (continues) line.pop_back();
    const std::size_t text = line.find_first_not_of(' ');
    line = text == std::string::npos ? "" : line.substr(text);
    if (continued) {
      examples.back() += " " + line;
    } else {
      // A line that continues nothing is an example of its own, up to the end of the help, so a
      // blank line among them would fail the caller's prefix check.
      examples.push_back(line);
    }
    continued = continues;
  }
  return examples;
}

TEST(ToolHelp, EveryExampleRunsAsWritten) {
  ScratchDir scratch;
  const std::vector<std::string> examples = help_examples(run_tool({"--help"}, scratch).out);
  ASSERT_GE(examples.size(), 3u);
  for (const std::string& example : examples) {
    ASSERT_EQ(example.rfind("twirlix ", 0), 0u) << example;
    // In the scratch directory, one after the other, as a user would type them.
    const std::string command = "cd '" + scratch.path() + "' && TMPDIR='" + scratch.path() +
                                "' '" TWIRLIX_TOOL "'" + example.substr(7) + " >out.txt 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_EQ(status, 0)
        << example << "\n"
        << test_support::read_file<std::string>(scratch.file("out.txt")).value_or("");
  }
}

// Each option has one entry in a command's help; render's --out has two on purpose, one for each
// format.
#ifdef TWIRLIX_MAN_PAGE
// The page says what each exit status means, and holds the examples of --help line for line, as
// they run (not filled into running text).
TEST(ManPage, HasAnExitStatusAndTheExamplesAsTheyRun) {
  ScratchDir scratch;
  const std::string command = "gzip -dc '" TWIRLIX_MAN_PAGE "' >'" + scratch.file("page") + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string page = test_support::read_file<std::string>(scratch.file("page")).value();
  EXPECT_NE(page.find(".SH \"EXIT STATUS\"\n.TP\n.B 0\n"), std::string::npos) << page;
  for (const char* code : {"\n.B 1\n", "\n.B 2\n"}) EXPECT_NE(page.find(code), std::string::npos);
  const std::string help = run_tool({"--help"}, scratch).out;
  std::string examples = help.substr(help.find("\nexamples:\n") + 11);
  for (std::size_t at = examples.find('\\'); at != std::string::npos;
       at = examples.find('\\', at + 2))
    examples.replace(at, 1, "\\e");
  EXPECT_NE(page.find(".SH EXAMPLES\n.nf\n" + examples + ".fi\n"), std::string::npos) << page;
  EXPECT_EQ(page.find("examples:"), std::string::npos) << "the examples are filled in as text";
}

// The helps' characters beyond ASCII (the turn's 2πN) reach the page as they are, whatever the
// locale the build ran in.
TEST(ManPage, ShowsThePiOfTheHelp) {
  ScratchDir scratch;
  const std::string command = "gzip -dc '" TWIRLIX_MAN_PAGE "' >'" + scratch.file("page") + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string page = test_support::read_file<std::string>(scratch.file("page")).value();
  ASSERT_NE(run_tool({"render", "--help"}, scratch).out.find("2πN"), std::string::npos);
  EXPECT_NE(page.find("2πN"), std::string::npos);
  EXPECT_EQ(page.find("??"), std::string::npos);
}
#endif

TEST(ToolHelp, EachOptionIsExplainedOnce) {
  ScratchDir scratch;
  for (const char* command : {"render", "play", "schedule"}) {
    const ToolRun run = run_tool({command, "--help"}, scratch);
    // A multiset keeps repeats, so count gives the number of entries. The pattern below takes a
    // line as an entry if it has exactly two spaces before the name; options named further in or
    // within a sentence do not count.
    std::multiset<std::string> options;
    for (const std::string& line : lines_of(run.out)) {
      std::smatch match;
      if (std::regex_search(line, match, std::regex("^  (--[a-z-]+)"))) options.insert(match[1]);
    }
    for (const std::string& option : options) {
      const bool twice = std::string(command) == "render" && option == "--out";
      EXPECT_EQ(options.count(option), twice ? 2u : 1u) << command << " --help: " << option;
    }
    // The loop above sees just the options that are there, so a missing --desktop needs a check of
    // its own, as does one that schedule should not list.
    EXPECT_EQ(options.count("--desktop"), std::string(command) == "schedule" ? 0u : 1u);
  }
}

// The counts --turns builds on, against the frames the effects really try for the same values.
struct CountCase {
  const char* size;
  const char* effect;  // "create" or "close"
  // Cast to 16 bits unsigned for the count functions, so a case must stay within 0 to 65535.
  int first;           // WdminCreate, or WdminClose
  int step;
};

// gtest finds PrintTo by argument-dependent lookup, so it must stay in the namespace of CountCase.
void PrintTo(const CountCase& c, std::ostream* os) {
  *os << c.effect << " " << c.size << " from " << c.first << " by " << c.step;
}

class FrameCountTest : public testing::TestWithParam<CountCase> {};

// Gets the same two numbers in two ways: from the lines of a real schedule run, and from the count
// functions called directly. tried must equal the number of lines, drawn the number marked so.
TEST_P(FrameCountTest, IsWhatTheEffectTries) {
  const CountCase& c = GetParam();
  ScratchDir scratch;
  const bool opening = std::string(c.effect) == "create";
  std::vector<std::string> args = form_args(c.size, c.effect, c.first, c.step);
  args.insert(args.begin(), opening ? "open" : "close");
  const std::vector<ScheduledFrame> frames = schedule(args, scratch);
  int drawn = 0;
  for (const ScheduledFrame& frame : frames) drawn += frame.drawn ? 1 : 0;
  int width = 0, height = 0;
  ASSERT_EQ(std::sscanf(c.size, "%dx%d", &width, &height), 2);
  const tools::common::FormSize form{width, height};
  const tools::common::FrameCount count =
      opening ? tools::common::opening_frames(form, static_cast<std::uint16_t>(c.first), c.step)
              : tools::common::closing_frames(form, static_cast<std::uint16_t>(c.first), c.step);
  EXPECT_EQ(count.tried, static_cast<int>(frames.size()));
  EXPECT_EQ(count.drawn, drawn);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameCountTest,
    testing::Values(CountCase{"320x240", "create", 8, 8}, CountCase{"101x77", "create", 7, 7},
                    CountCase{"77x101", "create", 3, 2}, CountCase{"320x240", "create", 320, 1},
                    CountCase{"64x48", "create", 40, -3}, CountCase{"320x240", "close", 8, 8},
                    CountCase{"101x77", "close", 9, 9},
                    // down to widths of one row and none, which the closing skips
                    CountCase{"90x12", "close", 1, 1}, CountCase{"64x48", "close", 64, 1},
                    CountCase{"64x48", "close", 20, -5}),
    twirlix_test::NameFromPrintTo());

// --turns N on a form: the opening's first frame at 0 and its last at 2πN, the same step
// between every two; the closing turns back likewise unless its own step is given.
struct TurnsCase {
  const char* size;
  int first;
  int step;
  const char* turns;
  // A fixed number, not one asked of the tool. At 320x240 from 8 by 8 a frame's diagonal is 1.25
  // widths: width 184 gives 230, still below the shorter side of 240, and 192 gives 240, where the
  // opening stops. Widths 8 to 184 make 23 frames.
  int opening_frames;
};

void PrintTo(const TurnsCase& c, std::ostream* os) {
  *os << c.turns << " turns " << c.size << " from " << c.first << " by " << c.step;
}

class TurnsTest : public testing::TestWithParam<TurnsCase> {};

TEST_P(TurnsTest, TheOpeningEndsUprightAfterThatManyTurns) {
  const TurnsCase& c = GetParam();
  ScratchDir scratch;
  std::vector<std::string> args = form_args(c.size, "create", c.first, c.step);
  args.insert(args.begin(), "open");
  args.insert(args.end(), {"--turns", c.turns});
  const std::vector<ScheduledFrame> frames = schedule(args, scratch);
  ASSERT_EQ(static_cast<int>(frames.size()), c.opening_frames);
  const double full = 2 * std::numbers::pi * std::atof(c.turns);
  // n frames have n - 1 steps between them: 23 frames and one turn give 2π / 22. Dividing by 23
  // would leave the last frame short of upright. A case needs at least two frames, or this divides
  // by zero.
  const double step = full / (c.opening_frames - 1);
  EXPECT_EQ(frames.front().angle, 0.0);
  EXPECT_NEAR(frames[1].angle, step, 1e-12);
  // The step is negative in the case of -1 turns, and a negative tolerance would fail, hence fabs.
  EXPECT_NEAR(frames.back().angle, full, std::fabs(step));
  // The bound of one step above is loose; this one also catches an error that adds up over the
  // frames, 126 steps in the longest case.
  EXPECT_NEAR(frames.back().angle, full, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Cases, TurnsTest,
                         testing::Values(TurnsCase{"320x240", 8, 8, "1", 23},
                                         TurnsCase{"320x240", 8, 8, "2.5", 23},
                                         TurnsCase{"101x77", 7, 7, "-1", 8},
                                         TurnsCase{"640x480", 4, 3, "3", 127}),
                         twirlix_test::NameFromPrintTo());

// What the README's render turns by hand (0.2856 a frame) for 320x240 from 8 by 8.
TEST(Turns, OneTurnOf320x240IsTheReadmesTurnPerFrame) {
  ScratchDir scratch;
  const std::vector<ScheduledFrame> frames = schedule(
      {"open", "--size", "320x240", "--wdmin-create", "8", "--dobwd-create", "8", "--turns", "1"},
      scratch);
  ASSERT_GE(frames.size(), 2u);
  // 5e-5 is half a unit in the fourth decimal, the precision 0.2856 is given in; 2π / 22 is about
  // 0.285599.
  EXPECT_NEAR(frames[1].angle, 0.2856, 5e-5);
}

TEST(Turns, TheClosingTurnsBackAsManyUnlessItsStepIsGiven) {
  ScratchDir scratch;
  // A flat form: its closing ends in frames of one row and none, which it skips.
  const std::vector<std::string> base{"close", "--size",         "200x24", "--wdmin-create",
                                      "1",     "--dobwd-create", "1",      "--wdmin-close",
                                      "1",     "--dobwd-close",  "1",      "--turns",
                                      "2"};
  const std::vector<ScheduledFrame> frames = schedule(base, scratch);
  std::vector<double> drawn;
  for (const ScheduledFrame& frame : frames)
    if (frame.drawn) drawn.push_back(frame.angle);
  ASSERT_GE(drawn.size(), 3u);
  // Without a skipped frame, sharing the turn among the tried frames or the drawn ones would come
  // to the same, and the test could not tell them apart.
  ASSERT_LT(drawn.size(), frames.size()) << "the case should skip frames of a row or none";
  // Two turns are 4π, shared among one step fewer than there are drawn frames. The closing's
  // angles run from 0 down to -4π.
  const double step = 4 * std::numbers::pi / static_cast<double>(drawn.size() - 1);
  EXPECT_EQ(drawn.front(), 0.0);
  EXPECT_NEAR(drawn.back(), -4 * std::numbers::pi, step);
  EXPECT_NEAR(drawn.back(), -4 * std::numbers::pi, 1e-9);

  // --turns 2 is still in the command but must no longer set the closing's step. The option is
  // given as 0.5 and the second frame stands at -0.5, because the closing turns back; 0.5 is exact
  // in binary, so it can be compared with EXPECT_EQ.
  std::vector<std::string> given = base;
  given.insert(given.end(), {"--dobyg-close", "0.5"});
  const std::vector<ScheduledFrame> kept = schedule(given, scratch);
  ASSERT_GE(kept.size(), 2u);
  EXPECT_EQ(kept[1].angle, -0.5);
}

// The lines a render prints: an effect that draws nothing says why, a count of one is singular.
struct SummaryCase {
  const char* name;
  std::vector<std::string> args;
  std::vector<std::string> lines;  // each must start a line of standard output
};

void PrintTo(const SummaryCase& c, std::ostream* os) {
  *os << c.name;
}

class RenderSummaryTest : public testing::TestWithParam<SummaryCase> {};

TEST_P(RenderSummaryTest, SaysWhatWasDrawn) {
  ScratchDir scratch;
  // The expected texts hold for this size: their 48 and 38 follow from it.
  std::vector<std::string> args{"render", "--size", "64x48", "--frames", scratch.file("frames")};
  args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
  const ToolRun run = run_tool(args, scratch);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<std::string> lines = lines_of(run.out);
  for (const std::string& expected : GetParam().lines) {
    bool found = false;
    // rfind from position 0 can match just at the start, so this is a prefix test; the rest of a
    // line, such as a path, stays free. The order of the lines is not checked.
    for (const std::string& line : lines) found = found || line.rfind(expected, 0) == 0;
    EXPECT_TRUE(found) << "no line starts with \"" << expected << "\" in\n" << run.out;
  }
}

// OneFrameOfEach works out so on 64x48: width 30 has a diagonal of about 37, under 48, and is
// drawn; the next, 60, has 75 and ends the opening. The closing starts at 38, above its limit of
// 37, and its next width, 1, is below it. OneFrameWritten leaves WdminCreate at 64, so just the
// closing's frame is written.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderSummaryTest,
    testing::Values(
        SummaryCase{"TheDefaultsDrawNothingAndSayWhy",
                    {},
                    {"opening: 0 frames drawn, 0 skipped: WdminCreate 64 is already as wide as "
                     "the opening grows (it stops at a frame whose diagonal reaches the form's "
                     "shorter side, 48); give a smaller --wdmin-create",
                     "closing: 0 frames drawn, 0 skipped: WdminClose 64 is not below the "
                     "closing's first width, 38",
                     "wrote 0 frames and closed.png to "}},
        SummaryCase{"OneFrameOfEach",
                    {"--wdmin-create", "30", "--dobwd-create", "30", "--wdmin-close", "37",
                     "--dobwd-close", "37"},
                    {"opening: 1 frame drawn, 0 skipped, ", "closing: 1 frame drawn, 0 skipped, ",
                     "wrote 2 frames and closed.png to "}},
        SummaryCase{"OneFrameWritten",
                    {"--wdmin-close", "37", "--dobwd-close", "37"},
                    {"opening: 0 frames drawn, 0 skipped: WdminCreate 64",
                     "wrote 1 frame and closed.png to "}}),
    twirlix_test::NameFromPrintTo());

// The options bash completes for a command line, from the completion file as installed.
std::set<std::string> completed(const std::string& completion, const std::string& program,
                                const std::vector<std::string>& words, const ScratchDir& scratch) {
  // The program is word 0, so the last of words has index words.size() and is the one being
  // completed: {"raster", ""} gives COMP_WORDS=(twirlix 'raster' '') and COMP_CWORD=2. The words
  // stand in single quotes, so none may contain one.
  std::string array = program;
  for (const std::string& word : words) array += " '" + word + "'";
  // Does by hand what bash does on Tab: fills the COMP_ variables, calls the function, which must
  // be named _ plus the program's name, and reads COMPREPLY. complete -p fails if the file
  // registered nothing for the program, and the && chain passes that on as the exit status.
  const std::string script = "source '" + completion + "' && complete -p " + program +
                             " >/dev/null && COMP_WORDS=(" + array +
                             ") && COMP_CWORD=" + std::to_string(words.size()) + " && _" + program +
                             " && printf '%s\\n' \"${COMPREPLY[@]}\"";
  test_support::write_file(scratch.file("complete.sh"), script);
  const std::string command = "bash --norc --noprofile '" + scratch.file("complete.sh") + "' >'" +
                              scratch.file("c.txt") + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << script;
  // With an empty COMPREPLY printf still writes one blank line; dropping it makes "nothing
  // offered" an empty set.
  std::set<std::string> offered;
  for (const std::string& line :
       lines_of(test_support::read_file<std::string>(scratch.file("c.txt")).value_or("")))
    if (!line.empty()) offered.insert(line);
  return offered;
}

std::set<std::string> options_in(const std::string& help) {
  std::set<std::string> options;
  // The character before a name must be neither a small letter nor a hyphen; a newline will do, so
  // names at the start of a line match. That character is part of the match, hence group 2 below.
  // The regex has a name because the iterator keeps a pointer to it.
  const std::regex option("(^|[^a-z-])(--[a-z][a-z-]*)");
  for (std::sregex_iterator it(help.begin(), help.end(), option), end; it != end; ++it)
    options.insert((*it)[2]);
  return options;
}

TEST(BashCompletion, OffersTheCommandsAndEachCommandsOptionsAsHelpNamesThem) {
  ScratchDir scratch;
  const std::string completion = TWIRLIX_BASH_COMPLETION;
  EXPECT_EQ(completed(completion, "twirlix", {""}, scratch),
            (std::set<std::string>{"render", "play", "raster", "schedule", "--help", "--version"}));
  for (const char* command : {"render", "play", "raster", "schedule"}) {
    std::set<std::string> named = options_in(run_tool({command, "--help"}, scratch).out);
    named.insert("--help");
    EXPECT_EQ(completed(completion, "twirlix", {command, "--"}, scratch), named) << command;
  }
  EXPECT_EQ(completed(completion, "twirlix", {"raster", ""}, scratch),
            (std::set<std::string>{"info", "decode", "encode"}));
  EXPECT_EQ(completed(completion, "twirlix", {"schedule", "--size", "64x48", ""}, scratch),
            (std::set<std::string>{"open", "close"}));
}

}  // namespace
