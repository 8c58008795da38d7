/*
 * Starts the built tool with fork and exec, lets it write to files in the scratch directory, and
 * reads these once it has ended, so that no full pipe can hold it up. running() asks for the
 * status without blocking and keeps it; wait() and the destructor build on that, so the child is
 * reaped once. Runs that share a scratch directory share the output files, so one must be waited
 * for before the next starts.
 */
#include "tool_process.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/support/file_contents.h"

namespace tools_test {
namespace {

// In the child, between fork and exec.
[[noreturn]] void exec_tool(std::vector<std::string> args, const std::string& tmp,
                            const std::string& out_path, const std::string& err_path,
                            const RunOptions& options) {
  // The pointers lead into args and tool, which must stay unchanged until execv.
  std::vector<char*> argv;
  std::string tool = TWIRLIX_TOOL;
  argv.push_back(tool.data());
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  int out = -1;
  if (out_path.empty()) {
    int ends[2];
    if (pipe(ends) != 0) _exit(127);
    // With the reading end closed before the tool starts, its first write finds no reader.
    close(ends[0]);
    out = ends[1];
  } else {
    out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
  // A test runner started in the background may have SIGINT ignored or signals blocked; the
  // tool starts as from a terminal.
  for (const int caught : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) signal(caught, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  setenv("TMPDIR", tmp.c_str(), 1);
  for (const auto& [name, value] : options.environment) {
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
  if (options.file_size_limit) {
    // An ignored signal stays ignored through exec, so the tool sees a failed write instead of
    // being killed.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{*options.file_size_limit, *options.file_size_limit};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
  }
  execv(argv[0], argv.data());
  // Reached only if execv fails. _exit skips the exit handlers and buffers copied from the test
  // process.
  _exit(127);
}

}  // namespace

RunningTool::RunningTool(const std::vector<std::string>& args,
                         const test_support::ScratchDir& scratch, const RunOptions& options)
    : out_path_(options.stdout_to_closed_pipe ? std::string() : scratch.file("tool.stdout")),
      err_path_(scratch.file("tool.stderr")),
      timeout_seconds_(options.timeout_seconds) {
  const std::string tmp = scratch.file("tmp");
  // Made before the fork, so that the tool finds its TMPDIR in place.
  std::filesystem::create_directories(tmp);
  child_ = fork();
  if (child_ < 0) throw std::runtime_error("fork failed");
  if (child_ == 0) exec_tool(args, tmp, out_path_, err_path_, options);
}

RunningTool::~RunningTool() {
  if (running()) {
    kill(child_, SIGKILL);
    wait();
  }
}

bool RunningTool::running() {
  // Once the child is reaped its number may be given to another process, so it is not asked about
  // again.
  if (status_) return false;
  int status = 0;
  if (waitpid(child_, &status, WNOHANG) != child_) return true;
  status_ = status;
  return false;
}

ToolRun RunningTool::wait() {
  ToolRun run;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds_);
  while (running()) {
    if (std::chrono::steady_clock::now() > deadline) {
      run.timed_out = true;
      kill(child_, SIGKILL);
      int status = 0;
      // This wait may block, but SIGKILL cannot be caught or ignored.
      waitpid(child_, &status, 0);
      status_ = status;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  run.exit_code = WIFEXITED(*status_) ? WEXITSTATUS(*status_) : -1;
  // After a timeout the SIGKILL was this class's own, so it is not reported as the tool's signal.
  run.signal = WIFSIGNALED(*status_) && !run.timed_out ? WTERMSIG(*status_) : 0;
  // A child that could not even open them wrote nothing.
  if (!out_path_.empty()) run.out = test_support::read_file<std::string>(out_path_).value_or("");
  run.err = test_support::read_file<std::string>(err_path_).value_or("");
  return run;
}

ToolRun run_tool(const std::vector<std::string>& args, const test_support::ScratchDir& scratch,
                 const RunOptions& options) {
  RunningTool tool(args, scratch, options);
  return tool.wait();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // A closing newline adds no empty line: "a\nb\n" gives two.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace tools_test
