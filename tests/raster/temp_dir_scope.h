// TempDirScope: a fresh private directory (mkdtemp) as $TMPDIR for one test, so that a TTwirlix
// made inside the scope keeps its stored image there. The previous $TMPDIR comes back and the
// directory goes at the end of the scope. Also small helpers to read and write whole files.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace raster_test {

using Bytes = std::vector<std::uint8_t>;

class TempDirScope {
 public:
  TempDirScope() {
    if (const char* old = std::getenv("TMPDIR")) previous_ = old;
    std::string pattern =
        (std::filesystem::temp_directory_path() / "twirlix-raster-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
    ::setenv("TMPDIR", dir_.c_str(), 1);
  }
  ~TempDirScope() {
    if (previous_) {
      ::setenv("TMPDIR", previous_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  TempDirScope(const TempDirScope&) = delete;
  TempDirScope& operator=(const TempDirScope&) = delete;

  const std::string& dir() const { return dir_; }
  // The directory as the component's TempDir holds it: with its trailing separator.
  std::string temp_dir() const { return dir_ + "/"; }
  std::string file(const std::string& name) const { return dir_ + "/" + name; }

 private:
  std::optional<std::string> previous_;
  std::string dir_;
};

inline void write_file(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

inline std::optional<Bytes> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline unsigned file_mode(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

}  // namespace raster_test
