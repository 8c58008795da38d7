// ToolError: what the command-line tools throw for anything a user can get wrong (a bad option, a
// missing or damaged file, a value the component or the host refuses). Each tool's main() prints
// the message on standard error and exits with the error's code; nothing else is reported this
// way.
#pragma once

#include <stdexcept>
#include <string>

namespace tools::common {

enum class ExitCode : int {
  success = 0,
  failure = 1,  // an input, a package or the store could not be used, an output not written
  usage = 2,    // a wrong command line or an option value that is refused
};

class ToolError : public std::runtime_error {
 public:
  ToolError(ExitCode code, const std::string& message) : std::runtime_error(message), code_(code) {}
  ExitCode code() const { return code_; }

 private:
  ExitCode code_;
};

inline ToolError usage_error(const std::string& message) {
  return ToolError(ExitCode::usage, message);
}
inline ToolError failure(const std::string& message) {
  return ToolError(ExitCode::failure, message);
}

}  // namespace tools::common
