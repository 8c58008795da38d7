// Running the built twirlix program from a test: its exit status and everything it wrote on
// standard output and standard error. Each run gets a private TMPDIR of the test's, so the
// tool's own private store lands there and nothing outside the test is touched.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace tools_test {

struct ToolRun {
  int exit_code = -1;  // -1 when the tool did not exit normally
  int signal = 0;      // the signal that ended it, if one did
  bool timed_out = false;
  std::string out;
  std::string err;
};

// How a run differs from a plain one.
struct RunOptions {
  // A tool still running after this long is killed (and the run says it timed out), so that a
  // tool that hangs fails its test instead of stopping the suite.
  int timeout_seconds = 120;
  // RLIMIT_FSIZE in bytes, with SIGXFSZ ignored: writes past it fail as on a full disk.
  std::optional<unsigned long long> file_size_limit;
  // Set (or, with no value, removed) after TMPDIR is set, so TMPDIR itself can be changed here.
  std::vector<std::pair<std::string, std::optional<std::string>>> environment;
  // Standard output is a pipe that nobody reads (ToolRun::out stays empty): the tool's first
  // write there raises SIGPIPE.
  bool stdout_to_closed_pipe = false;
};

// The tool started and not yet waited for; killed and reaped on destruction if still running.
class RunningTool {
 public:
  RunningTool(const std::vector<std::string>& args, const test_support::ScratchDir& scratch,
              const RunOptions& options = {});
  ~RunningTool();
  RunningTool(const RunningTool&) = delete;
  RunningTool& operator=(const RunningTool&) = delete;

  pid_t pid() const { return child_; }
  bool running();  // false once it has ended (and then it is reaped)
  ToolRun wait();  // waits up to the timeout

 private:
  std::string out_path_;  // empty when standard output is not kept
  std::string err_path_;
  int timeout_seconds_;
  pid_t child_ = -1;
  std::optional<int> status_;
};

ToolRun run_tool(const std::vector<std::string>& args, const test_support::ScratchDir& scratch,
                 const RunOptions& options = {});

std::vector<std::string> lines_of(const std::string& text);

}  // namespace tools_test
