// The tools at the system's limits, made for real: threads that cannot start (strace makes
// clone3 fail), a file size limit as a shell's `ulimit -f` sets it (SIGXFSZ at its default
// action). The tools say what failed, or work on with what they have, and leave no temporary
// file or private store behind; they are never killed by the limit.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/file_contents.h"
#include "tests/tools/twirlix/fixtures/test_pictures.h"
#include "tests/tools/twirlix/fixtures/tool_process.h"
#include "tools/common/png_io.h"

namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::ScratchDir;

const std::vector<std::string> kShortEffects = {"--wdmin-create", "8", "--dobwd-create", "8",
                                                "--wdmin-close",  "8", "--dobwd-close",  "8"};

std::vector<std::string> render_args(std::vector<std::string> head,
                                     const std::vector<std::string>& tail) {
  head.insert(head.end(), kShortEffects.begin(), kShortEffects.end());
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// Every entry of a directory (and of the directories in it) whose name starts with a dot.
std::vector<std::string> hidden_entries(const std::string& directory) {
  std::vector<std::string> found;
  if (!fs::exists(directory)) return found;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(directory))
    if (entry.path().filename().string().starts_with(".")) found.push_back(entry.path());
  return found;
}

std::string listed(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += name + "\n";
  return text;
}

// What strace needs to inject faults here, or why it cannot.
std::optional<std::string> strace_missing() {
  const std::optional<std::string> strace = tools_test::program_on_path("strace");
  if (!strace) return "strace is not installed";
  const std::string probe = *strace + " -f -o /dev/null -e inject=clone3:error=EAGAIN true";
  if (std::system(probe.c_str()) != 0) return "strace cannot trace or inject here";
  return std::nullopt;
}

struct ThreadCase {
  const char* name;
  const char* injection;  // strace's -e inject=...
};

void PrintTo(const ThreadCase& c, std::ostream* out) {
  *out << c.name;
}

class ThreadsThatCannotStart : public testing::TestWithParam<ThreadCase> {};

// The PNG writer compresses bands of a frame on threads of its own, and the WebP writer encodes
// its frames on two. When one could not start the render died of std::terminate (SIGABRT) with
// its private store left in TMPDIR; the work is now done on the calling thread, into the same
// bytes.
TEST_P(ThreadsThatCannotStart, FramesAreWrittenAllTheSameAndNothingIsLeft) {
  if (const std::optional<std::string> why = strace_missing()) GTEST_SKIP() << *why;
  ScratchDir scratch;
  const std::vector<std::string> scene = {"render", "--size", "120x90", "--screen", "200x150"};
  const tools_test::ToolRun plain = tools_test::run_tool(
      render_args(scene, {"--frames", scratch.file("plain"), "--out", scratch.file("plain.webp")}),
      scratch);
  ASSERT_EQ(plain.exit_code, 0) << plain.err;

  const tools_test::ToolRun run = tools_test::run_tool(
      render_args(scene, {"--frames", scratch.file("frames"), "--out", scratch.file("life.webp")}),
      scratch,
      {.timeout_seconds = 120,
       .file_size_limit = {},
       // A sanitizer's leak check starts a thread of its own at exit, which the injection fails
       // too; the leak check of this program's runs is the other tests' business.
       .environment = {{"ASAN_OPTIONS", "detect_leaks=0"}},
       .wrapper = {"strace", "-f", "-o", "/dev/null", "-e",
                   std::string("inject=clone3:error=EAGAIN") + GetParam().injection}});
  EXPECT_EQ(run.signal, 0) << run.err;
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(fs::is_empty(scratch.file("tmp")))
      << "left in TMPDIR: " << listed(hidden_entries(scratch.file("tmp")));
  std::size_t frames = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(scratch.file("plain"))) {
    const fs::path same = fs::path(scratch.file("frames")) / entry.path().filename();
    EXPECT_EQ(read_file<std::string>(same), read_file<std::string>(entry.path())) << same;
    ++frames;
  }
  EXPECT_EQ(frames, 17u);  // 8 opening, 8 closing and the screen after
  EXPECT_EQ(read_file<std::string>(scratch.file("life.webp")),
            read_file<std::string>(scratch.file("plain.webp")));
}

INSTANTIATE_TEST_SUITE_P(Injections, ThreadsThatCannotStart,
                         testing::Values(ThreadCase{"None", ""},
                                         // The first frames' threads start, a later frame's do not.
                                         ThreadCase{"AfterTheFirstFew", ":when=3+"}),
                         [](const testing::TestParamInfo<ThreadCase>& param) {
                           return param.param.name;
                         });

struct LimitCase {
  const char* name;
  std::vector<std::string> args;  // "{}" is the scratch directory
  unsigned long long limit;       // bytes
  const char* message;
};

void PrintTo(const LimitCase& c, std::ostream* out) {
  *out << c.name;
}

class FileSizeLimit : public testing::TestWithParam<LimitCase> {};

// SIGXFSZ once killed each of them at the first write past the limit, with the write's hidden
// temporary file left where it was being written.
TEST_P(FileSizeLimit, IsReportedAndLeavesNoTemporaryFile) {
  ScratchDir scratch;
  tools::common::write_png(scratch.file("form.png"), tools_test::coded_form(64, 48));
  fs::create_directories(scratch.file("out"));
  std::vector<std::string> args;
  for (const std::string& arg : GetParam().args)
    args.push_back(arg.starts_with("{}") ? scratch.file(arg.substr(3)) : arg);
  const tools_test::ToolRun run = tools_test::run_tool(args, scratch,
                                                       {.timeout_seconds = 60,
                                                        .file_size_limit = GetParam().limit,
                                                        .environment = {},
                                                        .file_size_signal = true});
  EXPECT_EQ(run.signal, 0) << "killed by signal " << run.signal;
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
  EXPECT_EQ(listed(hidden_entries(scratch.file("out"))), "");
  EXPECT_TRUE(fs::is_empty(scratch.file("tmp"))) << listed(hidden_entries(scratch.file("tmp")));
}

INSTANTIATE_TEST_SUITE_P(
    Writers, FileSizeLimit,
    testing::Values(
        // The component's own write of the pair, into a kept store.
        LimitCase{"RenderStore",
                  render_args({"render", "--size", "120x90", "--screen", "200x150"},
                              {"--store", "{}/out/store", "--out", "{}/out/life.gif"}),
                  4096, "(files are limited to 4096 bytes: ulimit -f)"},
        // The store fits; the frames do not.
        LimitCase{"RenderFrames",
                  render_args({"render", "--size", "40x30", "--screen", "640x480"},
                              {"--store", "{}/out/store", "--frames", "{}/out/frames"}),
                  6144, "File too large"},
        LimitCase{"RenderAnimation",
                  render_args({"render", "--size", "40x30", "--screen", "640x480"},
                              {"--out", "{}/out/life.webp"}),
                  6144, "File too large"},
        LimitCase{"RasterEncode",
                  {"raster", "encode", "{}/form.png", "--out", "{}/out/store"},
                  4096,
                  "(files are limited to 4096 bytes: ulimit -f)"}),
    [](const testing::TestParamInfo<LimitCase>& param) { return param.param.name; });

}  // namespace
