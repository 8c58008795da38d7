// A render ended by a signal takes its private store (a picture of the screen) with it, and still
// ends by that signal, as its caller expects.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/tools/twirlix/fixtures/tool_process.h"

namespace {

namespace fs = std::filesystem;
using test_support::ScratchDir;

// Long enough to be caught in the middle: a few hundred large opening frames into a GIF.
const std::vector<std::string> kLongRender = {
    "render",         "--size", "1000x700",       "--screen", "1200x800",
    "--wdmin-create", "2",      "--dobwd-create", "2",        "--out"};

std::vector<std::string> long_render(const ScratchDir& scratch) {
  std::vector<std::string> args = kLongRender;
  args.push_back(scratch.file("life.gif"));
  return args;
}

// The private stores in the run's TMPDIR.
std::vector<fs::path> stores_in(const ScratchDir& scratch) {
  std::vector<fs::path> stores;
  for (const fs::directory_entry& entry : fs::directory_iterator(scratch.file("tmp")))
    if (entry.path().filename().string().rfind("twirlix-store-", 0) == 0)
      stores.push_back(entry.path());
  return stores;
}

// True once the first close has stored the pair, the moment a user might press Ctrl-C.
bool pair_stored(const ScratchDir& scratch) {
  for (const fs::path& store : stores_in(scratch))
    if (fs::exists(store / "Rastr.rrr") && fs::exists(store / "Size.sss")) return true;
  return false;
}

class InterruptTest : public testing::TestWithParam<int> {};

TEST_P(InterruptTest, TheStoreGoesWithTheRender) {
  ScratchDir scratch;
  tools_test::RunningTool tool(long_render(scratch), scratch);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!pair_stored(scratch) && tool.running() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_TRUE(tool.running()) << "the render ended before it could be interrupted";
  ASSERT_TRUE(pair_stored(scratch));
  kill(tool.pid(), GetParam());
  const tools_test::ToolRun run = tool.wait();
  EXPECT_EQ(run.signal, GetParam()) << run.err;
  EXPECT_TRUE(stores_in(scratch).empty()) << stores_in(scratch).front();
  EXPECT_FALSE(fs::exists(scratch.file("life.gif")));
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptTest, testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const testing::TestParamInfo<int>& param) {
                           return std::string(sigabbrev_np(param.param));
                         });

// Frames already written stay (they are whole files); the temporary file of the one being written
// when the signal came does not.
TEST(Interrupt, NoTemporaryFrameFileIsLeft) {
  ScratchDir scratch;
  std::vector<std::string> args = kLongRender;
  args.back() = "--frames";
  args.push_back(scratch.file("frames"));
  tools_test::RunningTool tool(args, scratch);
  const auto frames_written = [&] {
    std::error_code error;
    return fs::exists(scratch.file("frames/open-0020.png"), error);
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!frames_written() && tool.running() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(tool.running());
  kill(tool.pid(), SIGINT);
  EXPECT_EQ(tool.wait().signal, SIGINT);
  for (const fs::directory_entry& entry : fs::directory_iterator(scratch.file("frames")))
    EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
  EXPECT_TRUE(stores_in(scratch).empty());
}

// `twirlix schedule open ... | head -1`: the schedule's lines fill the output buffer, and the first
// write into the pipe that head has closed raises SIGPIPE while the store is still there.
TEST(BrokenPipe, TheStoreGoesWithTheSchedule) {
  ScratchDir scratch;
  const tools_test::ToolRun run = tools_test::run_tool(
      {"schedule", "open", "--size", "400x300", "--wdmin-create", "1", "--dobwd-create", "1"},
      scratch,
      {.timeout_seconds = 120,
       .file_size_limit = {},
       .environment = {},
       .stdout_to_closed_pipe = true});
  EXPECT_EQ(run.signal, SIGPIPE) << run.err;
  EXPECT_TRUE(stores_in(scratch).empty());
}

}  // namespace
