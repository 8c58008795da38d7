// The temporary directory a TTwirlix takes at construction, under a test's control.
//   TmpDirEnv: $TMPDIR holds a given value (or is unset) for the scope's life, then what it held.
//   TempDirScope: a fresh private directory (mkdtemp) as $TMPDIR, removed at the end, so that a
//   TTwirlix made inside the scope keeps its stored picture there and never in the user's own.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

namespace test_support {

class TmpDirEnv {
 public:
  explicit TmpDirEnv(const std::optional<std::string>& value) {
    if (const char* old = std::getenv("TMPDIR")) previous_ = old;
    set(value);
  }
  ~TmpDirEnv() { set(previous_); }
  TmpDirEnv(const TmpDirEnv&) = delete;
  TmpDirEnv& operator=(const TmpDirEnv&) = delete;

 private:
  static void set(const std::optional<std::string>& value) {
    if (value)
      ::setenv("TMPDIR", value->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }
  std::optional<std::string> previous_;
};

class TempDirScope {
 public:
  TempDirScope() : path_(make_directory()), env_(path_.string()) {}
  ~TempDirScope() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDirScope(const TempDirScope&) = delete;
  TempDirScope& operator=(const TempDirScope&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string dir() const { return path_.string(); }
  // The directory as the component's TempDir holds it: with its trailing separator.
  std::string temp_dir() const { return dir() + "/"; }
  std::string file(const std::string& name) const { return dir() + "/" + name; }

 private:
  static std::filesystem::path make_directory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "twirlix-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return pattern;
  }

  std::filesystem::path path_;
  TmpDirEnv env_;
};

}  // namespace test_support
