// Running the built twirlix program from a test: its exit status and everything it wrote on
// standard output and standard error. Each run gets a private TMPDIR of the test's, so the
// tool's own private store lands there and nothing outside the test is touched.
#pragma once

#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace tools_test {

struct ToolRun {
  int exit_code = -1;  // -1 when the tool did not exit normally
  std::string out;
  std::string err;
};

ToolRun run_tool(const std::vector<std::string>& args, const test_support::ScratchDir& scratch);

std::vector<std::string> lines_of(const std::string& text);

}  // namespace tools_test
