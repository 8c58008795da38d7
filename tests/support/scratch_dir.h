// ScratchDir: a fresh directory of one test's own, made with mkdtemp (mode 0700) in the system's
// temporary directory ($TMPDIR, else /tmp) and removed with everything in it at the end.
//
// When the directory cannot be made, the constructor throws and the test fails saying why; a
// test never falls back to writing somewhere else (the current directory, the filesystem root).
#pragma once

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace test_support {

class ScratchDir {
 public:
  ScratchDir() : path_(make_directory()) {}
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  // The directory, without a trailing separator.
  const std::string& path() const { return path_; }
  // A name inside it: path() + "/" + name.
  std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  static std::string make_directory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "twirlix-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
      throw std::system_error(errno, std::generic_category(),
                              "cannot make a scratch directory " + pattern);
    return pattern;
  }

  std::string path_;
};

}  // namespace test_support
