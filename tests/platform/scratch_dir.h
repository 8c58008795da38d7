// ScratchDir: a fresh directory under /tmp for one test, removed with everything in it at the end.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace platform::layer_test {

// Makes a uniquely named directory when constructed and deletes its tree when destroyed; the free
// functions read and write whole files by path.
class ScratchDir {
 public:
  ScratchDir() {
    char name[] = "/tmp/twl-XXXXXX";
    // mkdtemp replaces the X's in place; on failure path_ stays empty.
    if (::mkdtemp(name) != nullptr) path_ = name;
  }
  ~ScratchDir() {
    // With an error_code, a failed removal does not throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline std::string contents_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as an empty string.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void put_file(const std::string& path, const std::string& contents) {
  // The temporary stream closes with this statement, so a later read sees the contents.
  std::ofstream(path, std::ios::binary) << contents;
}

}  // namespace platform::layer_test
