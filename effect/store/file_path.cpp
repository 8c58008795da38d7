#include "effect/store/file_path.h"

namespace effect::store {

bool is_plain_file_name(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of("\\/:") == std::string::npos;
}

std::optional<std::string> pair_file_path(const std::string& temp_dir, const std::string& name) {
  if (temp_dir.empty() || !is_plain_file_name(name)) return std::nullopt;
  std::string path = temp_dir + "\\" + name;
  if (path.size() > longest_pair_file_path) return std::nullopt;
  if (path.find('\0') != std::string::npos) return std::nullopt;
  return path;
}

}  // namespace effect::store
