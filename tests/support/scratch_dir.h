// ScratchDir: a fresh directory of one test's own in the system's temporary directory ($TMPDIR,
// else /tmp; on Windows %TMP%), made with mkdtemp (mode 0700) where there is one, and removed
// with everything in it at the end.
//
// When the directory cannot be made, the constructor throws and the test fails saying why; a
// test never falls back to writing somewhere else (the current directory, the filesystem root).
#pragma once

#include <stdlib.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <random>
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
  // A name inside it, joined with the system's separator.
  std::string file(std::string_view name) const {
    return path_ + static_cast<char>(std::filesystem::path::preferred_separator) +
           std::string(name);
  }

 private:
#ifdef _WIN32
  // No mkdtemp: names are tried until one is new, which create_directory tells atomically.
  static std::string make_directory() {
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::mt19937 names(
        std::random_device{}() ^
        static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::error_code error;
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::filesystem::path candidate = base / ("twirlix-test-" + std::to_string(names()));
      if (std::filesystem::create_directory(candidate, error)) return candidate.string();
      if (error) break;
    }
    if (!error) error = std::make_error_code(std::errc::file_exists);
    throw std::system_error(error, "cannot make a scratch directory in " + base.string());
  }
#else
  static std::string make_directory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "twirlix-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
      throw std::system_error(errno, std::generic_category(),
                              "cannot make a scratch directory " + pattern);
    return pattern;
  }
#endif

  std::string path_;
};

}  // namespace test_support
