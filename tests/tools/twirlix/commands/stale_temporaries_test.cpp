// Hidden temporary files of writes that never finished, and private stores of renders that
// never ended. A writer killed with SIGKILL cannot remove its own: the next writer beside it
// removes those whose writer is gone (its lock went with it) and leaves a live writer's alone.
// SIGINT and SIGTERM take the component's temporary files out of a kept --store as the tool ends,
// as they take the private store.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/tools/twirlix/fixtures/tool_process.h"

namespace {

namespace fs = std::filesystem;
using test_support::ScratchDir;

const std::vector<std::string> kSmallLife = {"--size",         "64x48", "--screen",       "128x96",
                                             "--wdmin-create", "8",     "--dobwd-create", "8"};

std::vector<std::string> render(const std::vector<std::string>& outputs) {
  std::vector<std::string> args = {"render"};
  args.insert(args.end(), kSmallLife.begin(), kSmallLife.end());
  args.insert(args.end(), outputs.begin(), outputs.end());
  return args;
}

std::set<std::string> hidden_in(const std::string& directory) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory))
    if (entry.path().filename().string().starts_with(".")) names.insert(entry.path().filename());
  return names;
}

enum class Made { file, directory };

// A process that made a temporary file (or a private store) at `path` and holds it as a writer
// does.
class HoldingWriter {
 public:
  explicit HoldingWriter(const std::string& path, Made made = Made::file) {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      if (made == Made::directory && mkdir(path.c_str(), 0700) != 0) _exit(1);
      const int fd = made == Made::directory
                         ? open(path.c_str(), O_RDONLY | O_DIRECTORY)
                         : open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
      if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(1);
      if (made == Made::file && write(fd, "part", 4) != 4) _exit(1);
      if (write(ready[1], "x", 1) != 1) _exit(1);
      pause();
      _exit(0);
    }
    close(ready[1]);
    char byte = 0;
    held_ = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
  }
  ~HoldingWriter() { kill_it(); }
  HoldingWriter(const HoldingWriter&) = delete;
  HoldingWriter& operator=(const HoldingWriter&) = delete;

  bool held() const { return held_; }
  void kill_it() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  bool held_ = false;
};

// Killed writers of the component's pair and of the tool's output left their files; the next
// render left them too, for good (40 kills once left 12 files, 9 MB).
TEST(StaleTemporaries, OnesWhoseWriterIsGoneAreRemovedByTheNextWriter) {
  ScratchDir scratch;
  const std::string store = scratch.file("store");
  const std::string out = scratch.file("out");
  fs::create_directories(store);
  fs::create_directories(out);
  const std::vector<std::string> dead = {store + "/.Rastr.rrr.k1LLed", store + "/.Size.sss.Gone42",
                                         out + "/.life.gif.Dead0001"};
  const std::vector<std::string> alive = {store + "/.Rastr.rrr.L1ving",
                                          out + "/.life.gif.Alive002"};
  // Not names the writers make, or not the target's: left alone whatever they are.
  const std::vector<std::string> others = {
      store + "/.Rastr.rrr.keep", store + "/.Rastr.rrr.Seven77", store + "/.Other.rrr.abcdef",
      out + "/.life.gif.short", out + "/.other.gif.Abcdefgh"};
  std::vector<std::unique_ptr<HoldingWriter>> writers;
  for (const std::string& path : dead) {
    writers.push_back(std::make_unique<HoldingWriter>(path));
    ASSERT_TRUE(writers.back()->held()) << path;
    writers.back()->kill_it();
  }
  for (const std::string& path : alive) {
    writers.push_back(std::make_unique<HoldingWriter>(path));
    ASSERT_TRUE(writers.back()->held()) << path;
  }
  for (const std::string& path : others) std::ofstream(path) << "someone's\n";

  const tools_test::ToolRun run =
      tools_test::run_tool(render({"--store", store, "--out", out + "/life.gif"}), scratch);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  for (const std::string& path : dead) EXPECT_FALSE(fs::exists(path)) << path;
  for (const std::string& path : alive) EXPECT_TRUE(fs::exists(path)) << path;
  for (const std::string& path : others) EXPECT_TRUE(fs::exists(path)) << path;
}

// A render killed with SIGKILL cannot remove its private store, a picture of the screen (20 kills
// once left 20 stores); the next render that makes one removes it, and not a live render's.
TEST(StaleTemporaries, PrivateStoresOfKilledRendersAreRemovedByTheNextRender) {
  ScratchDir scratch;
  const std::string tmp = scratch.file("tmp");
  fs::create_directories(tmp);
  HoldingWriter live(tmp + "/twirlix-store-L1ving", Made::directory);
  ASSERT_TRUE(live.held());
  {
    // Long enough to be caught with its store made: large frames into a GIF.
    tools_test::RunningTool killed(
        {"render", "--size", "1000x700", "--screen", "1200x800", "--wdmin-create", "2",
         "--dobwd-create", "2", "--out", scratch.file("killed.gif")},
        scratch);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::distance(fs::directory_iterator(tmp), fs::directory_iterator()) < 2 &&
           killed.running() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(killed.running()) << "the render ended before it could be killed";
    kill(killed.pid(), SIGKILL);
    EXPECT_EQ(killed.wait().signal, SIGKILL);
  }
  ASSERT_EQ(std::distance(fs::directory_iterator(tmp), fs::directory_iterator()), 2);

  const tools_test::ToolRun run =
      tools_test::run_tool(render({"--out", scratch.file("life.gif")}), scratch);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::vector<std::string> left;
  for (const fs::directory_entry& entry : fs::directory_iterator(tmp))
    left.push_back(entry.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"twirlix-store-L1ving"});
}

// Where strace is, when it can delay a call here.
std::optional<std::string> strace_for_delays() {
  const std::optional<std::string> strace = tools_test::program_on_path("strace");
  if (!strace) return std::nullopt;
  const std::string probe = *strace + " -f -o /dev/null -e inject=fchmod:delay_exit=1 true";
  if (std::system(probe.c_str()) != 0) return std::nullopt;
  return strace;
}

// The traced tool: the only child of the strace process.
std::optional<pid_t> child_of(pid_t parent) {
  std::ifstream children("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) +
                         "/children");
  pid_t child = 0;
  if (children >> child) return child;
  return std::nullopt;
}

class WriterEndedBySignal : public testing::TestWithParam<int> {};

// The component's first fchmod is on the raster file's temporary file, just made; strace holds
// the tool there while the signal comes.
TEST_P(WriterEndedBySignal, LeavesNoTemporaryFileForLong) {
  if (!strace_for_delays()) GTEST_SKIP() << "strace is missing or cannot delay calls here";
  ScratchDir scratch;
  const std::string store = scratch.file("store");
  tools_test::RunningTool tool(render({"--store", store, "--out", scratch.file("life.gif")}),
                               scratch,
                               {.timeout_seconds = 60,
                                .file_size_limit = {},
                                .environment = {},
                                .wrapper = {"strace", "-f", "-o", "/dev/null", "-e", "trace=fchmod",
                                            "-e", "inject=fchmod:delay_exit=3000000:when=1"}});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The store's lock comes first, with the first showing's reading; then the raster file's.
  const auto being_written = [&] {
    std::set<std::string> hidden = fs::exists(store) ? hidden_in(store) : std::set<std::string>();
    hidden.erase(".twirlix-pair.lock");
    return !hidden.empty();
  };
  while (!being_written() && tool.running() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_TRUE(being_written()) << "the raster file was never being written";
  const std::optional<pid_t> traced = child_of(tool.pid());
  ASSERT_TRUE(traced);
  kill(*traced, GetParam());
  const tools_test::ToolRun run = tool.wait();
  EXPECT_EQ(run.signal, GetParam()) << run.err;  // strace ends as its tool did
  std::set<std::string> left = hidden_in(store);
  if (GetParam() != SIGKILL) {
    // The store's lock file may stay, empty, until the next holder of the lock removes it.
    left.erase(".twirlix-pair.lock");
    EXPECT_EQ(left, std::set<std::string>());
  } else {
    // Nothing can remove the temporary file at once after SIGKILL; the next writer does.
    EXPECT_FALSE(left.empty());
  }
  const tools_test::ToolRun next =
      tools_test::run_tool(render({"--store", store, "--out", scratch.file("life.gif")}), scratch);
  EXPECT_EQ(next.exit_code, 0) << next.err;
  EXPECT_EQ(hidden_in(store), std::set<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Signals, WriterEndedBySignal, testing::Values(SIGINT, SIGTERM, SIGKILL),
                         [](const testing::TestParamInfo<int>& param) {
                           return std::string(sigabbrev_np(param.param));
                         });

}  // namespace
