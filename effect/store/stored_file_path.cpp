/*
 * Joins folder and name with a backslash, or gives nullopt.
 */
#include "effect/store/stored_file_path.h"

namespace effect {

std::optional<std::string> stored_file_path(const std::string& temp_dir, const std::string& name) {
  if (temp_dir.empty()) return std::nullopt;
  std::string path = temp_dir + "\\" + name;
  if (path.size() > longest_stored_file_path) return std::nullopt;
  // C string calls would stop at an embedded NUL.
  if (path.find('\0') != std::string::npos) return std::nullopt;
  return path;
}

}  // namespace effect
