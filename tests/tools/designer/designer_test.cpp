// The designer program, run as a user runs it: what it lists and draws, the form file it writes
// (which loads back through the component's setters with the same values), and its errors.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "host/dialogs/message_dlg_recorder.h"
#include "host/formfile/form_reader.h"
#include "host/objects/TForm.h"
#include "host/objects/published_property.h"
#include "host/packages/package_loader.h"
#include "host/packages/palette.h"
#include "host/text/cp1251.h"
#include "tests/support/file_contents.h"
#include "tests/support/package_builds.h"
#include "tests/support/scratch_dir.h"

namespace {

using ::testing::HasSubstr;

// exit_code is the number the command returned; it stays -1 when the command did not exit
// normally, a value that none of the expected codes (0, 1 and 2) can match.
struct DesignerRun {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Makes one shell word of any text. Within single quotes the shell expands nothing, so spaces,
// backslashes and Cyrillic names reach the designer unchanged, and an empty word becomes '' and
// still counts as an argument.
std::string quoted(const std::string& word) {
  std::string text = "'";
  // A single quote cannot be escaped inside single quotes, so the text is closed, an escaped quote
  // is added and the text is opened again: it's becomes 'it'\''s'.
  for (const char c : word) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return text + "'";
}

// What a file holds, or nothing when there is none.
std::string contents(const std::filesystem::path& file) {
  // An absent file and an empty one both give "", so an expected empty output holds whether or not
  // the file was made.
  return test_support::read_file<std::string>(file).value_or("");
}

// How the shell that runs the designer differs from a plain one.
struct ShellSetup {
  // Joined to the command with "; ", so the designer inherits what it changes, such as a limit,
  // and starts even if the setup command fails.
  std::string before{};     // commands run first in the same shell ("ulimit -f 1")
  std::string stdout_to{};  // standard output to this file (/dev/full) instead of one read back
};

// Runs the designer through the shell, with its two outputs sent to the files "out" and "err" in
// the scratch directory. Each run overwrites them, so designer() copies both into the DesignerRun
// before it returns. gtest builds a new fixture for each test, so files are shared by the runs of
// one test and not between tests.
class DesignerTest : public ::testing::Test {
 protected:
  // With a timeout, a designer still running after that many seconds is stopped (exit 124).
  DesignerRun designer(const std::vector<std::string>& words, int timeout_seconds = 0,
                       const ShellSetup& setup = {}) const {
    std::string command = quoted(DESIGNER_FILE);
    // The parts are put in front from the inside out. ulimit is a shell builtin, so it must stand
    // before timeout as a command of its own. With both set the result reads: ulimit -f 4; timeout
    // 60 'designer' 'bitmap' ... >'.../out' 2>'.../err'.
    if (timeout_seconds > 0) command = "timeout " + std::to_string(timeout_seconds) + " " + command;
    if (!setup.before.empty()) command = setup.before + "; " + command;
    for (const std::string& word : words) command.append(" ").append(quoted(word));
    // With stdout_to set, the "out" file is not touched by this run, so run.out is whatever an
    // earlier run of the same test left there. A test that redirects the output should check only
    // the exit code and run.err.
    command.append(" >").append(
        quoted(setup.stdout_to.empty() ? path("out").string() : setup.stdout_to));
    command.append(" 2>").append(quoted(path("err").string()));
    // std::system returns a wait status and not an exit code, so it has to be taken apart with
    // WIFEXITED and WEXITSTATUS. When timeout stops the designer, the code read here is timeout's
    // own 124.
    const int status = std::system(command.c_str());
    DesignerRun run;
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = contents(path("out"));
    run.err = contents(path("err"));
    return run;
  }
  std::filesystem::path path(const std::string& name) const { return scratch_.file(name); }

  test_support::ScratchDir scratch_;
};

TEST_F(DesignerTest, ListsTheInstalledPackageWithItsDescription) {
  for (const package_test::PackageBuild& build : package_test::package_builds()) {
    const DesignerRun run = designer({"--generation", std::to_string(build.generation), "list"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // The whole output is compared, so each generation must list exactly one package, on one line,
    // with two spaces between the module name and the description.
    EXPECT_EQ(run.out, std::string(build.package_module) + "  Компонент TTwirlix\n");
  }
}

TEST_F(DesignerTest, ShowsTheOneItemOnThePalette) {
  const DesignerRun run = designer({"--package", package_test::build_of(7).file, "palette"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // Equality rather than a substring: a second heading or a second item on the palette would fail
  // here too.
  EXPECT_EQ(run.out, "NewComponent\n  TTwirlix  bitmap TTWIRLIX, package PacTwirlixD7\n");
}

TEST_F(DesignerTest, InstallRefusesAPackageOfAnotherGeneration) {
  const DesignerRun run =
      designer({"--generation", "7", "install", package_test::build_of(6).file});
  // The command line itself is well formed, so the code is 1 for a failed command and not the 2
  // that usage errors get.
  EXPECT_EQ(run.exit_code, 1);
  // The message has to name both sides, what the package requires and what the chosen generation
  // provides, so that a user can tell which --generation would fit.
  EXPECT_THAT(run.err, HasSubstr("PacTwirlixD6 requires rtl60 and vcl60, which this host "
                                 "(generation 7, with rtl70 and vcl70) does not provide"));
  EXPECT_EQ(run.out, "");
}

// A copy cut short inside its code ended the designer with SIGBUS in the system's loader.
TEST_F(DesignerTest, InstallRefusesAPackageFileCutShort) {
  const std::filesystem::path cut = path("PacTwirlixD7.so");
  std::filesystem::copy_file(package_test::build_of(7).file, cut);
  // Keeping the first tenth leaves the head of the library readable while the contents it
  // describes lie past the end of the file, which is the case the message reports.
  std::filesystem::resize_file(cut, std::filesystem::file_size(cut) / 10);
  const DesignerRun run = designer({"install", cut.string()});
  EXPECT_EQ(run.exit_code, 1) << "ended by a signal if -1";
  // The expected text stops before the byte number, since that depends on how the package was
  // built.
  EXPECT_THAT(run.err, HasSubstr("Cannot load package " + cut.string() +
                                 ": it is cut short: its contents reach byte "));
  EXPECT_EQ(run.out, "");
}

// The form file and the bitmap are written whole beside their place and renamed into it; what
// stands there and is no regular file is refused and left alone. A FIFO once made the designer
// wait for a reader, and a link to nothing was followed and its target made.
TEST_F(DesignerTest, OutputsThatAreNoRegularFileAreRefusedAndLeftAlone) {
  const std::filesystem::path fifo = path("fifo.dfm");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::filesystem::path dangling = path("dangling.png");
  std::filesystem::create_symlink(path("made-through-the-link"), dangling);
  // Each pair holds a command line and the output path it names, so both commands that write a
  // file go through the same checks.
  for (const auto& [words, target] :
       {std::pair{std::vector<std::string>{"new-form", "--out", fifo.string()}, fifo},
        {std::vector<std::string>{"bitmap", "TTwirlix", "--out", dangling.string()}, dangling}}) {
    // Opening a FIFO for writing blocks until some process opens it for reading, and nobody does
    // here. The limit of 20 seconds turns such a wait into exit code 124 instead of a suite that
    // hangs.
    const DesignerRun run = designer(words, 20);
    EXPECT_EQ(run.exit_code, 1) << words[0] << " (124: it waited)";
    // The text ends at "it is" so that one check serves both targets, whatever words describe the
    // FIFO and the link.
    EXPECT_THAT(run.err, HasSubstr("cannot write '" + target.string() + "': it is"));
  }
  // A rename onto either name would leave a regular file there. symlink_status and is_symlink look
  // at the name itself and do not follow a link, so they see what stands there now.
  EXPECT_EQ(std::filesystem::symlink_status(fifo).type(), std::filesystem::file_type::fifo);
  EXPECT_TRUE(std::filesystem::is_symlink(dangling));
  EXPECT_FALSE(std::filesystem::exists(path("made-through-the-link")));
}

// At --scale 8 each pixel of the bitmap becomes a block of 8 by 8, so the expected 192 by 192
// picture stands for a bitmap of 24 by 24. The PNG is read back with libpng and single points of
// it are compared.
TEST_F(DesignerTest, DrawsThePaletteBitmapEnlargedToAPng) {
  const std::filesystem::path png = path("ttwirlix.png");
  const DesignerRun run = designer({"bitmap", "TTwirlix", "--scale", "8", "--out", png.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;

  png_image image{};
  // libpng's simplified interface requires the version to be set and the rest of the structure to
  // be zero before the read begins.
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, png.c_str())) << image.message;
  // The format must be chosen between the two read calls, and before PNG_IMAGE_SIZE, which takes
  // its bytes per pixel from it: three for RGB, so 192 * 192 * 3 = 110592 bytes.
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) << image.message;
  // These checks stop the test on failure, because pixel() counts with a fixed width of 192 and
  // would index past the end of rgb in a smaller picture.
  ASSERT_EQ(image.width, 192u);
  ASSERT_EQ(image.height, 192u);
  const auto pixel = [&](std::size_t x, std::size_t y) {
    // Rows lie without padding, as the stride of 0 given to png_image_finish_read asks for. The
    // point (80, 0) starts at byte 240, and its three bytes are joined as 0xRRGGBB.
    const std::size_t at = (y * 192 + x) * 3;
    return (std::uint32_t{rgb[at]} << 16) | (std::uint32_t{rgb[at + 1]} << 8) | rgb[at + 2];
  };
  // Bitmap column 10 covers picture columns 80 to 87, so probing 80, 87 and 88 pins down both
  // edges of one block. The points with + 3 lie inside their block. The blue title bar would also
  // reveal red and blue swapped, which the black, white and grey points cannot.
  EXPECT_EQ(pixel(0, 0), 0xFFFFFFu);                    // background
  EXPECT_EQ(pixel(10 * 8, 0), 0x000000u);               // top corner, its first screen pixel
  EXPECT_EQ(pixel(10 * 8 + 7, 7), 0x000000u);           // and its last
  EXPECT_EQ(pixel(11 * 8, 0), 0xFFFFFFu);               // beside it
  EXPECT_EQ(pixel(12 * 8 + 3, 12 * 8 + 3), 0xC0C0C0u);  // centre
  EXPECT_EQ(pixel(16 * 8 + 3, 8 * 8 + 3), 0x0000FFu);   // title bar
}

// What the designer stores, the host reads back through the setters: every value the same.
TEST_F(DesignerTest, AFormFileItWritesLoadsBackThroughTheSettersWithTheSameValues) {
  const std::filesystem::path form_file = path("form.dfm");
  const DesignerRun run = designer({"new-form",
                                    "--out",
                                    form_file.string(),
                                    "--left",
                                    "10",
                                    "--top",
                                    "20",
                                    "--width",
                                    "800",
                                    "--height",
                                    "600",
                                    "--set",
                                    "DobwdCreate=-5",
                                    "--set",
                                    "DobygCreate=-0.1",
                                    "--set",
                                    "DobsleepCreate=25",
                                    "--set",
                                    "WdminClose=300",
                                    "--set",
                                    "DobwdClose=7",
                                    "--set",
                                    "DobygClose=0.3",
                                    "--set",
                                    "DobsleepClose=4294967295",
                                    "--set",
                                    "FileNamerastr=Растр.rrr",
                                    "--set",
                                    "FileNamesize=sub\\Size.sss"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");  // no value was refused

  // Locals are destroyed in reverse order, so the form goes first, while the loader that loaded
  // the package with its TTwirlix class still exists. The recorder must be in place before the
  // form file is read, so that a setter's message lands in it.
  host::PaletteScope palette;
  host::PackageLoader loader(7);
  loader.load(package_test::build_of(7).file);
  host::MessageDlgRecorder messages;
  const std::unique_ptr<host::TForm> form = host::load_form_file(form_file);
  EXPECT_EQ(form->Name(), "Form1");
  EXPECT_EQ(form->Left(), 10);
  EXPECT_EQ(form->Top(), 20);
  EXPECT_EQ(form->Width(), 800);
  EXPECT_EQ(form->Height(), 600);
  // Stops the test on any other count, since Components(0) is dereferenced next.
  ASSERT_EQ(form->ComponentCount(), 1);
  const host::TComponent& twirlix = *form->Components(0);
  EXPECT_EQ(twirlix.ClassName(), "TTwirlix");
  EXPECT_EQ(twirlix.Name(), "Twirlix1");

  // WdminCreate is not among the --set words, yet 800 is expected: it follows the form's --width.
  // 4294967295 is the largest unsigned 32-bit value and would not survive a step through a signed
  // one. The Cyrillic name is given in UTF-8 on the command line and is held by the component in
  // code page 1251.
  const std::vector<std::pair<std::string, host::PropertyValue>> expected = {
      {"WdminCreate", std::uint16_t{800}},
      {"DobwdCreate", std::int32_t{-5}},
      {"DobygCreate", -0.1},
      {"DobsleepCreate", std::uint32_t{25}},
      {"WdminClose", std::uint16_t{300}},
      {"DobwdClose", std::int32_t{7}},
      {"DobygClose", 0.3},
      {"DobsleepClose", std::uint32_t{4294967295u}},
      {"FileNamerastr", host::utf8_to_cp1251("Растр.rrr")},
      {"FileNamesize", std::string("sub\\Size.sss")},
  };
  const std::vector<host::PublishedProperty> properties = host::all_published(twirlix.ClassType());
  // Guards the indexing below. The pairs are compared position by position, so the test also fixes
  // the order of the published properties and not just their values.
  ASSERT_EQ(properties.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(properties[i].name, expected[i].first);
    EXPECT_EQ(properties[i].get(twirlix), expected[i].second) << expected[i].first;
  }
  // A value refused by its setter would have shown a message, so an empty record means that every
  // stored value was accepted.
  EXPECT_TRUE(messages.calls().empty());
}

// The stored values go through the setters in table order: WdminCreate = 0 comes while
// DobwdCreate still holds its default 1, and is refused with the setter's message.
TEST_F(DesignerTest, AValueTheSetterRefusesShowsItsMessageWhenTheFormIsRead) {
  const std::filesystem::path form_file = path("form.dfm");
  ASSERT_EQ(designer({"new-form", "--out", form_file.string(), "--width", "640", "--set",
                      "DobwdCreate=-5"})
                .exit_code,
            0);
  std::string text = contents(form_file);
  const std::size_t at = text.find("WdminCreate = 640");
  ASSERT_NE(at, std::string::npos) << text;
  // 17 is the length of "WdminCreate = 640", so the number is replaced whole and the line's end
  // stays as it was.
  text.replace(at, 17, "WdminCreate = 0");
  test_support::write_file(form_file, text);

  const DesignerRun run = designer({"read-form", form_file.string()});
  // A refusal by a setter does not fail read-form: the message goes to standard error and the
  // reading goes on.
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err,
            "twirlix-designer: Свойство WdminCreate не может быть меньше свойства DobwdCreate\n"
            "twirlix-designer: WdminCreate cannot be less than DobwdCreate\n");
  // The file now says 0, so the 640 printed here is the value the property held before the refused
  // one. DobwdCreate, which comes after it in the file, was still applied.
  EXPECT_THAT(run.out, HasSubstr("    WdminCreate = 640\n    DobwdCreate = -5\n"));
}

// A value the setter refuses on the command line fails the run, as twirlix does, with the
// setter's message and its English, and no form file is written.
TEST_F(DesignerTest, AValueTheSetterRefusesOnTheCommandLineFailsAndWritesNothing) {
  // Here err is the complete expected standard error and not a part of it, so any additional
  // message fails the case.
  struct Case {
    std::vector<std::string> sets;
    const char* err;
  };
  // The --set words take effect in the order given: in the second case WdminClose is already 4
  // when DobwdClose = 5 is tried, and 5 is greater than 4. The third case has two refusals and
  // expects both messages, so the first refusal must not end the run.
  const Case cases[] = {
      {{"DobwdCreate=0"},
       "twirlix-designer: Свойство DobwdCreate не может равняться 0\n"
       "twirlix-designer: DobwdCreate cannot be 0\n"},
      {{"WdminClose=4", "DobwdClose=5"},
       "twirlix-designer: Свойство DobwdClose не может быть больше свойства WdminClose\n"
       "twirlix-designer: DobwdClose cannot be greater than WdminClose\n"},
      {{"FileNamerastr=", "DobygClose=0"},
       "twirlix-designer: Свойство FileNamerastr не может быть nil\n"
       "twirlix-designer: FileNamerastr cannot be empty\n"
       "twirlix-designer: Свойство DobygClose не может равняться 0\n"
       "twirlix-designer: DobygClose cannot be 0\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words{"new-form", "--out", path("form.dfm").string()};
    // Every assignment needs a --set of its own, so two of them add four words to the command
    // line.
    for (const std::string& set : c.sets) words.insert(words.end(), {"--set", set});
    const DesignerRun run = designer(words);
    EXPECT_EQ(run.exit_code, 2) << c.sets.front();
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
    // All cases use the same path, so a file written by one of them would make the later ones fail
    // as well.
    EXPECT_FALSE(std::filesystem::exists(path("form.dfm"))) << c.sets.front();
  }
}

TEST_F(DesignerTest, VersionNamesTheProjectsVersion) {
  const DesignerRun run = designer({"--version"});
  EXPECT_EQ(run.exit_code, 0);
  // MatchesRegex has to match the whole output, so nothing may stand before or after the one line
  // with its three numbers.
  EXPECT_THAT(run.out, ::testing::MatchesRegex("twirlix-designer [0-9]+\\.[0-9]+\\.[0-9]+\n"));
}

// The examples that end `twirlix-designer --help` (and the man page's EXAMPLES), run as written, one
// after the other in one directory.
TEST_F(DesignerTest, EveryExampleOfTheHelpRunsAsWritten) {
  const std::string help = designer({"--help"}).out;
  const std::size_t at = help.find("\nexamples:\n");
  ASSERT_NE(at, std::string::npos) << help;
  // The function puts the built program in the place of the command the examples name and passes
  // their arguments on unchanged. The cd keeps the files they write in the scratch directory, and
  // set -e ends the script at the first example that fails. The 11 skips "\nexamples:\n", its two
  // line ends included.
  std::string script = "set -e\ncd " + quoted(path("").string()) + "\ntwirlix-designer() { " +
                       quoted(DESIGNER_FILE) + " \"$@\"; }\n" + help.substr(at + 11);
  test_support::write_file(path("examples.sh"), script);
  // bash is named outright because a function name with a hyphen is not portable to every sh. The
  // two options keep the user's startup files from changing the outcome.
  const std::string command =
      "bash --norc --noprofile " + quoted(path("examples.sh").string()) + " >" + quoted(path("out").string()) + " 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << contents(path("out"));
  // The exit status shows that no example failed; this line shows that a form's properties were
  // really printed by one of them.
  EXPECT_THAT(contents(path("out")), HasSubstr("    WdminCreate = 8\n"));
}

// The completion offers the commands, and for each command the options its --help and the
// designer's own --help name.
TEST_F(DesignerTest, BashCompletionOffersWhatTheHelpNames) {
  // Must be set in the environment of the test run; the completion script is read from the source
  // tree below it.
  const char* source = std::getenv("TWIRLIX_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  const std::string completion = std::string(source) + "/tools/designer/twirlix-designer.bash-completion";
  // Does what bash does on a Tab: fills COMP_WORDS and COMP_CWORD, calls the completion function
  // and reads COMPREPLY. The words are pasted in unquoted, so the caller writes them as shell
  // text, and cword counts from the program's name as 0. complete -p fails when no completion was
  // registered, which ends the && chain.
  const auto completed = [&](const std::string& words, int cword) {
    const std::string script = "source " + quoted(completion) +
                               " && complete -p twirlix-designer >/dev/null && COMP_WORDS=(twirlix-designer " +
                               words + ") && COMP_CWORD=" + std::to_string(cword) +
                               " && _twirlix_designer && printf '%s\\n' \"${COMPREPLY[@]}\"";
    test_support::write_file(path("complete.sh"), script);
    const int status =
        std::system(("bash --norc --noprofile " + quoted(path("complete.sh").string()) + " >" +
                     quoted(path("c.txt").string()))
                        .c_str());
    EXPECT_EQ(status, 0) << script;
    std::set<std::string> offered;
    std::istringstream in(contents(path("c.txt")));
    // For an empty COMPREPLY printf still prints one line end, so empty lines are dropped and no
    // offer gives an empty set.
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) offered.insert(line);
    return offered;
  };
  const auto options_in = [](const std::string& help) {
    std::set<std::string> options;
    // The character before the two hyphens must be neither a small letter nor a hyphen, so hyphens
    // within a longer word do not count. The second group leaves that character out: "[--out
    // FILE]" gives --out.
    const std::regex option("(^|[^a-z-])(--[a-z][a-z-]*)");
    for (std::sregex_iterator it(help.begin(), help.end(), option), end; it != end; ++it)
      options.insert((*it)[2]);
    return options;
  };
  // The word '' is an empty one at the cursor, as after a space, so the commands are offered in
  // full.
  EXPECT_EQ(completed("''", 1), (std::set<std::string>{"install", "list", "palette", "bitmap",
                                                       "new-form", "read-form", "help"}));
  const std::string help = designer({"--help"}).out;
  // The help is cut before its examples, because the options used there belong to single commands
  // and would otherwise be expected everywhere.
  const std::set<std::string> everywhere = options_in(help.substr(0, help.find("\nexamples:")));
  EXPECT_EQ(completed("--", 1), everywhere);
  for (const char* command : {"install", "list", "palette", "bitmap", "new-form", "read-form"}) {
    std::set<std::string> expected = options_in(designer({command, "--help"}).out);
    expected.insert(everywhere.begin(), everywhere.end());
    // An option with a value stands before the command, so the completion must skip "--generation
    // 6" to find it. The words count as program 0, --generation 1, 6 2, the command 3, and the
    // "--" being completed 4.
    EXPECT_EQ(completed(std::string("--generation 6 ") + command + " --", 4), expected) << command;
  }
}

TEST_F(DesignerTest, WrongCommandLinesAreUsageErrors) {
  struct Case {
    std::vector<std::string> words;
    const char* message;
  };
  // The first case has no words at all, which runs the bare program. The messages are fragments,
  // looked for anywhere in standard error.
  const Case cases[] = {
      {{}, "no command given"},
      {{"paint"}, "unknown command paint"},
      {{"bitmap", "TTwirlix"}, "--out FILE.png is needed"},
      {{"bitmap", "TTwirlix", "--out", "x.png", "--scale", "0"}, "--scale takes a whole number"},
      {{"--generation", "8", "list"}, "--generation takes a whole number from 5 to 7"},
      {{"new-form", "--out", "f.dfm", "--set", "Colour=red"}, "has no published property Colour"},
      {{"list", "--colour"}, "unknown option --colour"},
  };
  for (const Case& c : cases) {
    const DesignerRun run = designer(c.words);
    EXPECT_EQ(run.exit_code, 2) << c.message;
    EXPECT_THAT(run.err, HasSubstr(c.message));
  }
}

TEST_F(DesignerTest, EveryCommandHasHelp) {
  for (const char* command : {"install", "list", "palette", "bitmap", "new-form", "read-form"}) {
    const DesignerRun run = designer({command, "--help"});
    EXPECT_EQ(run.exit_code, 0) << command;
    EXPECT_THAT(run.out, HasSubstr(std::string("usage: twirlix-designer ")));
    EXPECT_THAT(run.out, HasSubstr(command));
  }
  const DesignerRun run = designer({"--help"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_THAT(run.out, HasSubstr("commands:"));
}

TEST_F(DesignerTest, AFormFileThatCannotBeReadIsAFailure) {
  const DesignerRun run = designer({"read-form", path("missing.dfm").string()});
  // The command line is right and the file is at fault, so the code is 1 and not the 2 of a usage
  // error.
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_THAT(run.err, HasSubstr("missing.dfm"));
}

// Each command that prints its result failed to say so when the output could not be written:
// it exited 0 with a full disk (/dev/full) in the place of its standard output.
TEST_F(DesignerTest, OutputThatCannotBeWrittenIsAFailure) {
  ASSERT_EQ(designer({"new-form", "--out", path("form.dfm").string()}).exit_code, 0);
  const std::string package = package_test::build_of(7).file;
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"--package", package, "list"},
        {"--package", package, "palette"},
        {"--package", package, "read-form", path("form.dfm").string()},
        {"--help"}}) {
    // /dev/full can be opened like any file, but each write to it fails with "No space left on
    // device". Output may be buffered, so the designer can learn of the failure as late as its
    // final flush, and its exit code has to reflect that too.
    const DesignerRun run = designer(words, 60, {.before = "", .stdout_to = "/dev/full"});
    EXPECT_EQ(run.exit_code, 1) << words.back();
    EXPECT_THAT(run.err, HasSubstr("twirlix-designer: cannot write to standard output: No space left"));
  }
}

// What stands at a --package path and is no file was reported as "there is no such file".
TEST_F(DesignerTest, APackagePathThatIsNoFileSaysWhatItIs) {
  ASSERT_EQ(::mkfifo(path("fifo.so").c_str(), 0600), 0);
  std::filesystem::create_directory(path("directory.so"));
  // The two links point at each other, so following either never reaches a file.
  std::filesystem::create_symlink(path("loop-b.so"), path("loop-a.so"));
  std::filesystem::create_symlink(path("loop-a.so"), path("loop-b.so"));
  std::filesystem::create_symlink(path("nothing"), path("dangling.so"));
  // The last entry was never made, so it keeps its plain message beside the four names that do
  // exist as something else. The limit of 20 seconds is for the FIFO, where opening it to read
  // would wait for a writer.
  for (const auto& [name, what] : {std::pair{"fifo.so", "it is a FIFO, not a package file"},
                                   {"directory.so", "it is a directory, not a package file"},
                                   {"loop-a.so", "it is a symbolic link in a loop of links"},
                                   {"dangling.so", "it is a symbolic link to nothing"},
                                   {"missing.so", "there is no such file"}}) {
    const DesignerRun run = designer({"--package", path(name).string(), "list"}, 20);
    EXPECT_EQ(run.exit_code, 1) << name << " (124: it waited)";
    EXPECT_THAT(run.err, HasSubstr("Cannot load package " + path(name).string() + ": " + what));
  }
}

// A form file's value of 10 MB was echoed whole in the message that refused it.
TEST_F(DesignerTest, AHugeValueInAMessageIsCut) {
  ASSERT_EQ(designer({"new-form", "--out", path("form.dfm").string()}).exit_code, 0);
  std::string form = contents(path("form.dfm"));
  const std::size_t at = form.find("WdminCreate = ");
  ASSERT_NE(at, std::string::npos);
  // The value is replaced up to the end of its line, so the test does not depend on which width
  // new-form wrote.
  const std::size_t end = form.find('\n', at);
  form.replace(at, end - at, "WdminCreate = " + std::string(10 << 20, '9'));
  std::ofstream(path("huge.dfm")) << form;
  const DesignerRun run = designer({"read-form", path("huge.dfm").string()}, 60);
  // Unlike a value refused by a setter, one that does not fit the property's type fails the whole
  // reading.
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_LT(run.err.size(), 1000u);
  // 10 << 20 is 10485760 nines. The message must keep the start of the value, say how many bytes
  // it left out and still reach its reason, with nines right before it.
  EXPECT_THAT(run.err, HasSubstr("bad value for WdminCreate: 9999"));
  EXPECT_THAT(run.err, HasSubstr(" more bytes)"));
  EXPECT_THAT(run.err, HasSubstr("9999 is out of the range 0..65535\n"));
}

// Past a file size limit (a shell's ulimit -f) SIGXFSZ killed the designer, with the bitmap's
// hidden temporary file left beside its place.
TEST_F(DesignerTest, ABitmapPastTheFileSizeLimitIsReportedAndLeavesNothing) {
  std::filesystem::create_directory(path("pictures"));
  const std::string out = path("pictures/TTwirlix.png").string();
  // At scale 64 the picture is 1536 pixels wide and high, while 4 blocks of 512 bytes, as a POSIX
  // sh counts them, allow 2048 bytes per file. The limit holds for the "err" file as well, so the
  // message has to fit in it.
  const DesignerRun run = designer({"bitmap", "TTwirlix", "--out", out, "--scale", "64"}, 60,
                                   {.before = "ulimit -f 4"});
  EXPECT_EQ(run.exit_code, 1) << "ended by a signal if -1";
  EXPECT_THAT(run.err, HasSubstr("cannot write '" + out + "'"));
  // The bitmap has a directory of its own, apart from "out" and "err", so being empty proves that
  // no temporary file stayed behind, hidden ones included.
  EXPECT_TRUE(std::filesystem::is_empty(path("pictures")));
}

}  // namespace
