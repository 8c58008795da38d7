// twirlix play on a private Xvfb: the frames the real screen showed, captured from the server,
// against the frames render gives on the headless display for the same desktop, form and
// properties; the same under a compositing manager; another program's window played on; and
// the errors a user meets.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/x11_display.h"
#include "tests/support/file_contents.h"
#include "tests/support/test_names.h"
#include "tests/support/x_server.h"
#include "tests/tools/twirlix/fixtures/test_pictures.h"
#include "tests/tools/twirlix/fixtures/tool_process.h"
#include "tools/common/png_io.h"

namespace {

using test_support::ScratchDir;
using test_support::XServer;
using test_support::XServerOptions;

// These two sizes serve for the Xvfb screen and for the coded desktop alike, so the desktop
// picture fills the screen and a frame taken from the server can be compared with a rendered one
// pixel for pixel. The positions in the Forms suite are worked out for this size and must be
// changed with it.
constexpr int screen_width = 256;
constexpr int screen_height = 192;

// Short pauses keep the real play quick; the frames do not depend on them.
const std::vector<std::string> kProperties = {"--wdmin-create", "8",      "--dobwd-create",    "8",
                                              "--dobyg-create", "0.2856", "--dobsleep-create", "1",
                                              "--wdmin-close",  "8",      "--dobwd-close",     "8",
                                              "--dobyg-close",  "0.2856", "--dobsleep-close",  "1"};

// Directory iteration comes in no set order, so the names are sorted; two directories then hold
// the same frames exactly when the two vectors are equal. The names carry no directory, which lets
// the lists of two runs be compared directly. A directory that does not exist makes the iterator
// throw, and the test fails on that.
std::vector<std::string> frame_names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

platform::Surface read_frame(const std::string& dir, const std::string& name) {
  return tools::common::read_png(dir + "/" + name, name);
}

// x and y are the corner of the wanted rectangle within the screen, and the result has its own
// origin at 0, 0. Callers keep the rectangle inside the source, so that each pixel of the part
// comes from the picture.
platform::Surface patch(const platform::Surface& screen, int x, int y, int width, int height) {
  platform::Surface part(width, height);
  platform::copy_clipped(part, 0, 0, width, height, screen, x, y);
  return part;
}

// The rectangle must agree with what the options make the tool do, as nothing computes it from
// them. Without --at the form is centred: 120x90 on the 256x192 screen lies at (256 - 120) / 2 =
// 68 and (192 - 90) / 2 = 51.
struct Form {
  const char* name;
  std::vector<std::string> options;
  int left, top, width, height;  // where the form lies on the screen
  // GoogleTest finds this friend by argument-dependent lookup when it prints a parameter, and the
  // suite's name generator relies on it too. The names must therefore be distinct and made of
  // characters allowed in a test name.
  friend void PrintTo(const Form& form, std::ostream* out) { *out << form.name; }
};

// Each test gets a server and a scratch directory of its own, so no window, desktop or frame is
// left over from another. Both tests call run twice, for render and then for play, with different
// frame directories, and compare the two.
class PlayTest : public testing::TestWithParam<Form> {
 protected:
  void SetUp() override {
    server_ = std::make_unique<XServer>(XServerOptions{screen_width, screen_height, true});
    X_SERVER_OR_SKIP(*server_);
    tools::common::write_png(scratch_.file("desktop.png"),
                             tools_test::coded_desktop(screen_width, screen_height));
  }

  // Runs `command` (render or play) with the desktop, the form and the properties.
  void run(const std::string& command, const std::string& frames,
           const std::vector<std::string>& extra = {}) {
    // The two commands get the same desktop, form and properties, so a difference in their frames
    // comes from the display. Only play passes extra, to name its server. The function has to
    // return void because ASSERT_EQ leaves it with a plain return; that return ends this helper
    // and not the test that called it.
    std::vector<std::string> args = {command, "--desktop", scratch_.file("desktop.png"), "--frames",
                                     scratch_.file(frames)};
    args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
    args.insert(args.end(), kProperties.begin(), kProperties.end());
    args.insert(args.end(), extra.begin(), extra.end());
    const tools_test::ToolRun run = tools_test::run_tool(args, scratch_);
    ASSERT_EQ(run.exit_code, 0) << run.err;
  }

  std::vector<std::string> play_args() const { return {"--display", server_->display()}; }

  // Held by pointer because the server is started in SetUp, where a missing one can still skip the
  // test before its body runs.
  std::unique_ptr<XServer> server_;
  ScratchDir scratch_;
};

TEST_P(PlayTest, OnABareServerEveryFrameEqualsTheHeadlessOne) {
  run("render", "rendered");
  run("play", "played", play_args());
  const std::vector<std::string> names = frame_names(scratch_.file("rendered"));
  // Two empty directories would compare equal, so the number of frames is checked first. The lists
  // of names are then asserted before any picture is read: a missing or extra frame ends the test
  // there, and the loop opens files that both directories hold.
  ASSERT_GT(names.size(), 6u);  // frames of both effects and closed.png
  ASSERT_EQ(frame_names(scratch_.file("played")), names);
  for (const std::string& name : names) {
    EXPECT_EQ(read_frame(scratch_.file("played"), name),
              read_frame(scratch_.file("rendered"), name))
        << name;
  }
}

TEST_P(PlayTest, UnderACompositingManagerTheTurnedPictureShowsInEveryFrame) {
  // The manager has to be up before play starts, so that the form's windows are composited from
  // the first frame on. The variable keeps hold of the process until the test ends.
  const test_support::ChildProcess compositor = server_->run({"xcompmgr"});
  ASSERT_TRUE(test_support::wait_for_compositor(server_->display())) << "xcompmgr did not come up";
  run("render", "rendered");
  run("play", "played", play_args());
  const Form& form = GetParam();
  // The middle of the form's rectangle, on the screen: every frame covers it.
  const int x = std::clamp(form.left + form.width / 2 - 3, 0, screen_width - 7);
  // The patch is 7 pixels wide and high, so its corner lies 3 before the middle, and the clamp
  // keeps all of it on the screen. For the form at 221,-9 of 61x37, x is 221 + 30 - 3 = 248,
  // within the limit of 249, and y is -9 + 18 - 3 = 6. For the centred form the corner is 125,93.
  const int y = std::clamp(form.top + form.height / 2 - 3, 0, screen_height - 7);
  const std::vector<std::string> names = frame_names(scratch_.file("rendered"));
  ASSERT_EQ(frame_names(scratch_.file("played")), names);
  const platform::Surface desktop = tools_test::coded_desktop(screen_width, screen_height);
  for (const std::string& name : names) {
    // The last picture shows the screen after the form has gone, so the check that the patch
    // differs from the desktop would fail on it. It is compared whole after the loop instead.
    if (name == "closed.png") continue;
    const platform::Surface played = patch(read_frame(scratch_.file("played"), name), x, y, 7, 7);
    EXPECT_EQ(played, patch(read_frame(scratch_.file("rendered"), name), x, y, 7, 7)) << name;
    // Equality with the rendered patch would also hold if both runs showed the bare desktop. This
    // second check rules that out.
    EXPECT_NE(played, patch(desktop, x, y, 7, 7)) << name << " shows the desktop";
  }
  // The closing effect's background was captured once the manager had repainted what the
  // hidden form uncovered: the screen it puts back is the desktop, not the form.
  EXPECT_EQ(read_frame(scratch_.file("played"), "closed.png"),
            read_frame(scratch_.file("rendered"), "closed.png"));
}

// The first form lies wholly on the screen. The second crosses two edges: 221 + 61 = 282 goes past
// the width of 256, and its top is 9 rows above the screen. Its width and height are odd as well,
// which exercises the halving and row padding that even sizes can hide.
INSTANTIATE_TEST_SUITE_P(
    Forms, PlayTest,
    testing::Values(
        Form{"SampleForm", {"--size", "120x90"}, 68, 51, 120, 90},
        Form{"OddSizePartlyOffTheScreen", {"--size", "61x37", "--at", "221,-9"}, 221, -9, 61, 37}),
    twirlix_test::NameFromPrintTo());

TEST(PlayWithAFormFile, TheFilesFormAndValuesGiveTheFramesRenderGives) {
  XServer server(XServerOptions{screen_width, screen_height, true});
  X_SERVER_OR_SKIP(server);
  ScratchDir scratch;
  tools::common::write_png(scratch.file("desktop.png"),
                           tools_test::coded_desktop(screen_width, screen_height));
  // The size and the effect values come from this file alone: neither --size nor kProperties is
  // passed below. The 0.3 differs from the 0.2856 used elsewhere.
  test_support::write_file(scratch.file("Form1.dfm"),
                           "object Form1: TForm\n"
                           "  Width = 64\n"
                           "  Height = 48\n"
                           "  object Twirlix1: TTwirlix\n"
                           "    WdminCreate = 8\n    DobwdCreate = 8\n    DobygCreate = 0.3\n"
                           "    DobsleepCreate = 1\n    WdminClose = 8\n    DobwdClose = 8\n"
                           "    DobygClose = 0.3\n    DobsleepClose = 1\n"
                           "  end\nend\n");
  // The command's name also names its frame directory, so the two runs do not overwrite each
  // other. The list holds character pointers, which is why the loop variable is a string made anew
  // for each of them.
  for (const std::string command : {"render", "play"}) {
    std::vector<std::string> args = {command,
                                     "--desktop",
                                     scratch.file("desktop.png"),
                                     "--form-file",
                                     scratch.file("Form1.dfm"),
                                     "--frames",
                                     scratch.file(command)};
    if (command == "play") args.insert(args.end(), {"--display", server.display()});
    const tools_test::ToolRun run = tools_test::run_tool(args, scratch);
    ASSERT_EQ(run.exit_code, 0) << command << ": " << run.err;
  }
  const std::vector<std::string> names = frame_names(scratch.file("render"));
  ASSERT_GT(names.size(), 6u);
  ASSERT_EQ(frame_names(scratch.file("play")), names);
  for (const std::string& name : names) {
    EXPECT_EQ(read_frame(scratch.file("play"), name), read_frame(scratch.file("render"), name))
        << name;
  }
}

TEST(PlayOnAnotherProgramsWindow, StoresAnXlogoWindowAndPlaysBothEffectsOnIt) {
  XServer server(XServerOptions{screen_width, screen_height, true});
  X_SERVER_OR_SKIP(server);
  ScratchDir scratch;
  tools::common::write_png(scratch.file("desktop.png"),
                           tools_test::coded_desktop(screen_width, screen_height));
  // Set the desktop first, so the logo is drawn over it before the test looks at it.
  {
    // This short life of an 8x8 form is played for its --desktop alone; its own frames are not
    // looked at.
    const tools_test::ToolRun setup =
        tools_test::run_tool({"play", "--display", server.display(), "--desktop",
                              scratch.file("desktop.png"), "--size", "8x8"},
                             scratch);
    ASSERT_EQ(setup.exit_code, 0) << setup.err;
  }
  // With no border, the 80x60 window at 40,30 covers exactly the rectangle read from the screen
  // below. The colours are given so that they do not depend on the user's X resources.
  const test_support::ChildProcess logo =
      server.run({"xlogo", "-geometry", "80x60+40+30", "-bw", "0", "-bg", "white", "-fg", "black"});
  const unsigned long id = test_support::wait_for_window(server.display(), "xlogo");
  ASSERT_NE(id, 0u) << "xlogo did not come up";
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // its first drawing
  platform::Surface logo_picture(80, 60);
  // The reference has to be read before play takes the window over, since the effects change what
  // the screen shows there. The size of the surface sets how much is read.
  platform::make_x11_display(platform::X11Options{server.display()})->read(40, 30, logo_picture);

  std::vector<std::string> args = {"play",
                                   "--display",
                                   server.display(),
                                   "--window",
                                   std::to_string(id),
                                   "--store",
                                   scratch.file("store"),
                                   "--frames",
                                   scratch.file("played")};
  args.insert(args.end(), kProperties.begin(), kProperties.end());
  const tools_test::ToolRun play = tools_test::run_tool(args, scratch);
  ASSERT_EQ(play.exit_code, 0) << play.err;
  const std::vector<std::string> lines = tools_test::lines_of(play.out);
  ASSERT_GE(lines.size(), 2u) << play.out;
  // rfind with position 0 can match at the start of the line only, so this is a test for a prefix;
  // what follows the counts on the line is free to vary.
  EXPECT_EQ(lines[0].rfind("opening: 5 frames drawn, 0 skipped", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind("closing: 5 frames drawn, 0 skipped", 0), 0u) << lines[1];

  // The stored picture is the window as the screen showed it (but the bottom row, which the
  // scan-line transfers leave out and the strip repaints).
  const tools_test::ToolRun decode = tools_test::run_tool(
      {"raster", "decode", scratch.file("store"), "--out", scratch.file("stored.png")}, scratch);
  ASSERT_EQ(decode.exit_code, 0) << decode.err;
  const platform::Surface stored = tools::common::read_png(scratch.file("stored.png"), "stored");
  ASSERT_EQ(stored.width(), 80);
  ASSERT_EQ(stored.height(), 60);
  EXPECT_EQ(patch(stored, 0, 0, 80, 59), patch(logo_picture, 0, 0, 80, 59));
  // The window is xlogo's: it is still there once the play has ended, mapped as it was.
  EXPECT_TRUE(logo.running());
  // Finding the same id again shows that the window was given back rather than replaced by another
  // one of that name.
  EXPECT_EQ(test_support::wait_for_window(server.display(), "xlogo"), id);
}

// Under a reparenting window manager the form is the window with its frame: the stored picture
// is the frame's rectangle as the screen showed it, and the window is given back mapped.
TEST(PlayOnAnotherProgramsWindow, UnderAWindowManagerTheFrameIsPartOfTheForm) {
  XServer server(XServerOptions{screen_width, screen_height, true});
  X_SERVER_OR_SKIP(server);
  const test_support::ChildProcess manager = server.run({"openbox", "--sm-disable"});
  // A machine without openbox skips this test, but where an X server is declared to be required
  // the absence counts as a failure, so the test cannot drop out unnoticed there.
  if (!test_support::wait_for_window_manager(server.display())) {
    if (test_support::x_server_required()) FAIL() << "openbox did not come up";
    GTEST_SKIP() << "no openbox for this test (is the openbox package installed?)";
  }
  ScratchDir scratch;
  const test_support::ChildProcess logo =
      server.run({"xlogo", "-geometry", "80x60+40+30", "-bw", "0", "-bg", "white", "-fg", "black"});
  const unsigned long id = test_support::wait_for_window(server.display(), "xlogo");
  ASSERT_NE(id, 0u) << "xlogo did not come up";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // framed and drawn
  // The frame's rectangle, as the server's window tree gives it.
  ::Display* connection = XOpenDisplay(server.display().c_str());
  ASSERT_NE(connection, nullptr);
  ::Window root = 0, frame = 0;
  ::Window* children = nullptr;
  unsigned count = 0;
  // The fourth argument receives the window's parent, which is the frame once the manager has
  // reparented it. The list of children is not needed, but Xlib allocates it and the caller has to
  // free it.
  XQueryTree(connection, id, &root, &frame, &children, &count);
  if (children != nullptr) XFree(children);
  XWindowAttributes attributes{};
  // The position is relative to the frame's parent. It is used below as a position on the screen,
  // which holds for a frame that is a direct child of the root window.
  XGetWindowAttributes(connection, frame, &attributes);
  // Closed before the assertions on the frame, which may return from the test early.
  XCloseDisplay(connection);
  ASSERT_NE(frame, root) << "openbox did not frame the window";
  // A frame larger than the 80 * 60 = 4800 pixels of the client shows that there is decoration to
  // capture; otherwise the sizes compared below could not tell the frame from the bare window.
  ASSERT_GT(attributes.width * attributes.height, 80 * 60);
  platform::Surface framed(attributes.width, attributes.height);
  platform::make_x11_display(platform::X11Options{server.display()})
      ->read(attributes.x, attributes.y, framed);

  std::vector<std::string> args = {
      "play",    "--display",          server.display(), "--window", std::to_string(id),
      "--store", scratch.file("store")};
  args.insert(args.end(), kProperties.begin(), kProperties.end());
  const tools_test::ToolRun play = tools_test::run_tool(args, scratch);
  ASSERT_EQ(play.exit_code, 0) << play.err;
  const tools_test::ToolRun decode = tools_test::run_tool(
      {"raster", "decode", scratch.file("store"), "--out", scratch.file("stored.png")}, scratch);
  ASSERT_EQ(decode.exit_code, 0) << decode.err;
  const platform::Surface stored = tools::common::read_png(scratch.file("stored.png"), "stored");
  ASSERT_EQ(stored.width(), attributes.width);
  ASSERT_EQ(stored.height(), attributes.height);
  // The bottom row is left out for the same reason as in the test without a manager: the stored
  // picture does not carry it.
  EXPECT_EQ(patch(stored, 0, 0, stored.width(), stored.height() - 1),
            patch(framed, 0, 0, stored.width(), stored.height() - 1));
  EXPECT_EQ(test_support::wait_for_window(server.display(), "xlogo"), id) << "left unmapped";
}

TEST(PlayErrors, AServerThatDiesMidPlayEndsItEarlyWithAnErrorAndTheStoreWhole) {
  XServer server(XServerOptions{screen_width, screen_height, true});
  X_SERVER_OR_SKIP(server);
  ScratchDir scratch;
  // 50 ms after each of about 23 frames an effect: the server goes during the opening.
  std::vector<std::string> args = {TWIRLIX_TOOL, "play",   "--display", server.display(),
                                   "--size",     "120x90", "--store",   scratch.file("store")};
  args.insert(args.end(), kProperties.begin(), kProperties.end());
  // kProperties sets both pauses to 1, so the value after each of the two options is overwritten
  // in place. The bound i + 1 keeps args[i + 1] inside the vector.
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == "--dobsleep-create" || args[i] == "--dobsleep-close") args[i + 1] = "50";
  }
  // Started directly and not through run_tool, because the test has to act while the tool is still
  // running. That is also why args begins with the path of the tool.
  test_support::ChildProcess play(args, "");
  ASSERT_GT(play.pid(), 0);
  // About 23 frames at 50 ms make an opening of some 1150 ms, so 400 ms falls well inside it,
  // after roughly eight frames.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  server.kill_server();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(play.wait(), 1);
  // The rest of the life plays without its pauses.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  // This reads files and needs no display, so it works although the server is gone. It checks that
  // the stored picture is complete despite the play's early end.
  const tools_test::ToolRun info =
      tools_test::run_tool({"raster", "info", scratch.file("store")}, scratch);
  EXPECT_EQ(info.exit_code, 0) << info.err;
  EXPECT_NE(info.out.find("decodes whole: yes"), std::string::npos) << info.out;
}

TEST(PlayErrors, WithoutDisplayItEndsWithAnErrorAndDrawsNothing) {
  ScratchDir scratch;
  // Without DISPLAY, leaving --display out and asking for x11 by name both leave the tool with no
  // server to connect to, and both must end with 1 and store no raster file.
  for (const std::vector<std::string>& display :
       {std::vector<std::string>{}, std::vector<std::string>{"--display", "x11"}}) {
    std::vector<std::string> args = {TWIRLIX_TOOL, "play",    "--size",
                                     "40x30",      "--store", scratch.file("store")};
    args.insert(args.end(), display.begin(), display.end());
    test_support::ChildProcess play(args, "");  // DISPLAY left out of its environment
    EXPECT_EQ(play.wait(), 1);
    EXPECT_FALSE(std::filesystem::exists(scratch.file("store/Rastr.rrr")));
  }
}

TEST(PlayErrors, AServerThatCannotBeReachedIsAClearError) {
  ScratchDir scratch;
  const tools_test::ToolRun run =
      tools_test::run_tool({"play", "--display", ":65000", "--size", "40x30"}, scratch);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("cannot open the X display ':65000'"), std::string::npos) << run.err;
}

// Any display of the table plays by its name; what it cannot do is refused before the life.
TEST(PlayByDisplayName, TheHeadlessDisplayPlaysAndRefusesADesktop) {
  ScratchDir scratch;
  const tools_test::ToolRun played = tools_test::run_tool(
      {"play", "--display", "headless", "--size", "120x90", "--wdmin-create", "8", "--dobwd-create",
       "8", "--wdmin-close", "8", "--dobwd-close", "8", "--store", scratch.file("store")},
      scratch);
  EXPECT_EQ(played.exit_code, 0) << played.err;
  EXPECT_NE(played.out.find("opening: "), std::string::npos) << played.out;
  EXPECT_TRUE(std::filesystem::exists(scratch.file("store/Rastr.rrr")));
  tools::common::write_png(scratch.file("desktop.png"), platform::Surface(40, 30));
  const tools_test::ToolRun refused = tools_test::run_tool(
      {"play", "--display", "headless", "--desktop", scratch.file("desktop.png"), "--size", "40x30",
       "--store", scratch.file("store2")},
      scratch);
  // The code is 2, as for other options that cannot be used, and the message is compared whole. A
  // second store directory is used because the first already holds the raster file of the play
  // that succeeded.
  EXPECT_EQ(refused.exit_code, 2);
  EXPECT_EQ(refused.err, "twirlix: --desktop: this display takes no desktop picture\n");
  EXPECT_FALSE(std::filesystem::exists(scratch.file("store2/Rastr.rrr")));
}

TEST(PlayErrors, AWindowThatIsNotThereOrABadIdIsRefused) {
  XServer server(XServerOptions{screen_width, screen_height, true});
  X_SERVER_OR_SKIP(server);
  ScratchDir scratch;
  struct Case {
    std::vector<std::string> options;
    // 2 stands for options that are refused, 1 for a well-formed id that matches no window on the
    // server.
    int exit_code;
    const char* message;
  };
  // The root's id is asked of the running server, as it is not a fixed number.
  const std::string root = std::to_string(
      platform::make_x11_display(platform::X11Options{server.display()})->root_window());
  // 0x7ffffff0 and 2147483632 are the same id, and the message repeats it as the user typed it.
  // The malformed ids are a prefix without digits, a number with a letter after it, and
  // 0x100000000, which is one more than 32 bits can hold.
  const std::vector<Case> cases = {
      {{"--window", root}, 2, "is the root window of the display"},
      {{"--window", "0x7ffffff0"}, 1, "there is no window 0x7ffffff0 on the display"},
      {{"--window", "2147483632"}, 1, "there is no window 2147483632 on the display"},
      {{"--window", "0x"}, 2, "--window wants an X window id"},
      {{"--window", "12z"}, 2, "--window wants an X window id"},
      {{"--window", "0x100000000"}, 2, "--window wants an X window id"},
      {{"--window", "0x400001", "--size", "40x30"}, 2, "give none of --form, --size and --at"},
      {{"--screen", "320x240"}, 2, "--screen is for render"},
  };
  for (const Case& c : cases) {
    // Each case names the live server, so the error comes from the options under test and not from
    // a missing display.
    std::vector<std::string> args = {"play", "--display", server.display()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const tools_test::ToolRun run = tools_test::run_tool(args, scratch);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.options[0] << " " << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

}  // namespace
