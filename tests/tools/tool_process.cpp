#include "tool_process.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "tests/support/file_contents.h"

namespace tools_test {

ToolRun run_tool(const std::vector<std::string>& args, const test_support::ScratchDir& scratch) {
  const std::string tmp = scratch.file("tmp");
  std::filesystem::create_directories(tmp);
  const std::string out_path = scratch.file("tool.stdout");
  const std::string err_path = scratch.file("tool.stderr");
  std::vector<char*> argv;
  std::string tool = TWIRLIX_TOOL;
  argv.push_back(tool.data());
  std::vector<std::string> copies(args);
  for (std::string& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);

  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
    setenv("TMPDIR", tmp.c_str(), 1);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ToolRun run;
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // A child that could not even open them wrote nothing.
  run.out = test_support::read_file<std::string>(out_path).value_or("");
  run.err = test_support::read_file<std::string>(err_path).value_or("");
  return run;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace tools_test
