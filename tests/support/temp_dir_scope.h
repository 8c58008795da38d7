// The temporary directory a TTwirlix takes at construction, under a test's control.
//   TmpDirEnv: $TMPDIR holds a given value (or is unset) for the scope's life, then what it held.
//   TempDirScope: a ScratchDir that is $TMPDIR for its life, so that a TTwirlix made inside the
//   scope keeps its stored picture there and never in the user's own directory.
// On Windows the variable is TMP, the first that GetTempPathA reads.
#pragma once

#include <stdlib.h>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/scratch_dir.h"

namespace test_support {

#ifdef _WIN32
inline constexpr const char* temp_variable = "TMP";
#else
inline constexpr const char* temp_variable = "TMPDIR";
#endif

class TmpDirEnv {
 public:
  explicit TmpDirEnv(const std::optional<std::string>& value) {
    if (const char* old = std::getenv(temp_variable)) previous_ = old;
    set(value);
  }
  // A null value unsets it.
  explicit TmpDirEnv(const char* value)
      : TmpDirEnv(value != nullptr ? std::optional<std::string>(value) : std::nullopt) {}
  ~TmpDirEnv() { set(previous_); }
  TmpDirEnv(const TmpDirEnv&) = delete;
  TmpDirEnv& operator=(const TmpDirEnv&) = delete;

 private:
  static void set(const std::optional<std::string>& value) {
#ifdef _WIN32
    // Both the C runtime's copy (getenv) and the process environment (GetTempPathA).
    ::_putenv_s(temp_variable, value ? value->c_str() : "");
    ::SetEnvironmentVariableA(temp_variable, value ? value->c_str() : nullptr);
#else
    if (value)
      ::setenv(temp_variable, value->c_str(), 1);
    else
      ::unsetenv(temp_variable);
#endif
  }
  std::optional<std::string> previous_;
};

// The directory is made before $TMPDIR names it and removed after $TMPDIR is given back.
class TempDirScope : public ScratchDir {
 public:
  TempDirScope() : env_(path()) {}

  // The directory as the component's TempDir holds it: with its trailing separator.
  std::string temp_dir() const {
    return path() + static_cast<char>(std::filesystem::path::preferred_separator);
  }

 private:
  TmpDirEnv env_;
};

}  // namespace test_support
