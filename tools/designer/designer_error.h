// DesignerError: what the designer's commands throw for anything a user can get wrong (a bad
// option, a package the host refuses, a file that cannot be read or written). main() prints the
// message on standard error and exits with its code.
#pragma once

#include <stdexcept>
#include <string>

namespace designer {

enum class ExitCode : int {
  success = 0,
  failure = 1,  // a package, form file or output that could not be used
  usage = 2,    // a wrong command line
};

class DesignerError : public std::runtime_error {
 public:
  DesignerError(ExitCode code, const std::string& message)
      : std::runtime_error(message), code_(code) {}
  ExitCode code() const { return code_; }

 private:
  ExitCode code_;
};

inline DesignerError usage_error(const std::string& message) {
  return DesignerError(ExitCode::usage, message);
}
inline DesignerError failure(const std::string& message) {
  return DesignerError(ExitCode::failure, message);
}

}  // namespace designer
