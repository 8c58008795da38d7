// The raster tests' private directory (tests/support/temp_dir_scope.h) and small helpers to read
// and write whole files.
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

#include "tests/support/temp_dir_scope.h"

namespace raster_test {

using Bytes = std::vector<std::uint8_t>;

using test_support::TempDirScope;

// Truncation makes the file hold exactly these bytes, whatever it held before.
inline void write_file(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// A path that cannot be opened gives nullopt and an empty file gives an empty vector, so a test
// can tell the two apart.
inline std::optional<Bytes> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Masks off the file type and keeps the permission, set-ID and sticky bits, so a regular file with
// mode 0644 gives 0644. Gives 0 when stat fails.
inline unsigned file_mode(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

}  // namespace raster_test
