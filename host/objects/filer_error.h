// The errors of the host's streaming: the class registry (here), and the form-file reader and
// writer above it.
// EReadError carries the line of the form file (1 for the first) where the fault lies, or 0
// when it concerns the file as a whole.
#pragma once

#include <stdexcept>
#include <string>

#include "host/api.h"

namespace host {

class TWIRLIX_HOST_API EFilerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TWIRLIX_HOST_API EClassNotFound : public EFilerError {
 public:
  using EFilerError::EFilerError;
};

class TWIRLIX_HOST_API EReadError : public EFilerError {
 public:
  EReadError(int line, const std::string& message)
      : EFilerError(line > 0 ? "line " + std::to_string(line) + ": " + message : message),
        line_(line) {}
  int line() const { return line_; }

 private:
  int line_;
};

class TWIRLIX_HOST_API EWriteError : public EFilerError {
 public:
  using EFilerError::EFilerError;
};

}  // namespace host
