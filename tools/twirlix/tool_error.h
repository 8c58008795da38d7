// ToolError: what the twirlix commands throw for anything a user can get wrong (a bad option, a
// missing or damaged file, a property value the component refuses). main() prints the message on
// standard error and exits with the error's code; nothing else is reported this way.
#pragma once

#include <stdexcept>
#include <string>

namespace twirlix_tool {

enum class ExitCode : int {
  Success = 0,
  Failure = 1,  // an input file or the store could not be used, an output could not be written
  Usage = 2,    // a wrong command line or an option value that is refused
};

class ToolError : public std::runtime_error {
 public:
  ToolError(ExitCode code, const std::string& message) : std::runtime_error(message), code_(code) {}
  ExitCode code() const { return code_; }

 private:
  ExitCode code_;
};

inline ToolError usage_error(const std::string& message) {
  return ToolError(ExitCode::Usage, message);
}
inline ToolError failure(const std::string& message) {
  return ToolError(ExitCode::Failure, message);
}

}  // namespace twirlix_tool
