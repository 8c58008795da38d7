// The errors of the host's streaming: the class registry, the form-file reader and the writer.
// EReadError carries the line of the form file (1 for the first) where the fault lies, or 0
// when it concerns the file as a whole.
#pragma once

#include <stdexcept>
#include <string>

namespace host {

class EFilerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class EClassNotFound : public EFilerError {
 public:
  using EFilerError::EFilerError;
};

class EReadError : public EFilerError {
 public:
  EReadError(int line, const std::string& message)
      : EFilerError(line > 0 ? "line " + std::to_string(line) + ": " + message : message),
        line_(line) {}
  int line() const { return line_; }

 private:
  int line_;
};

class EWriteError : public EFilerError {
 public:
  using EFilerError::EFilerError;
};

}  // namespace host
