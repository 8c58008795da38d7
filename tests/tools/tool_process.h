// Running the built twirlix program from a test: its exit status and everything it wrote on
// standard output and standard error. Each run gets a private TMPDIR of the test's, so the
// tool's own private store lands there and nothing outside the test is touched.
#pragma once

#include <string>
#include <vector>

namespace tools_test {

struct ToolRun {
  int exit_code = -1;  // -1 when the tool did not exit normally
  std::string out;
  std::string err;
};

// A fresh directory for a test, removed with everything in it at the end.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

ToolRun run_tool(const std::vector<std::string>& args, const ScratchDir& scratch);

std::vector<std::string> lines_of(const std::string& text);

}  // namespace tools_test
