#include "effect/store/file_path.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace effect::store {
namespace {

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

// Windows drops the dots and spaces that end a part, so a part of dots and spaces with two dots
// among them is "..", or a name no file can have: either way not the store's.
bool names_the_parent(std::string_view part) {
  if (part.find_first_not_of(". ") != std::string_view::npos) return false;
  return std::count(part.begin(), part.end(), '.') >= 2;
}

bool names_a_drive(const std::string& name) {
  return name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]));
}

}  // namespace

bool stays_in_store(const std::string& name) {
  if (name.empty() || is_separator(name.front()) || is_separator(name.back())) return false;
  if (names_a_drive(name) || name == ".") return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = start;
    while (end < name.size() && !is_separator(name[end])) ++end;
    if (names_the_parent(std::string_view(name).substr(start, end - start))) return false;
    start = end + 1;
  }
  return true;
}

std::optional<std::string> pair_file_path(const std::string& temp_dir, const std::string& name) {
  if (temp_dir.empty() || !stays_in_store(name)) return std::nullopt;
  std::string path = temp_dir + "\\" + name;
  if (path.size() > longest_pair_file_path) return std::nullopt;
  if (path.find('\0') != std::string::npos) return std::nullopt;
  return path;
}

}  // namespace effect::store
