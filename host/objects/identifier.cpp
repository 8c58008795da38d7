/*
 * Tests, compares and folds names with fixed ASCII ranges, so the C locale plays no part.
 * same_identifier and identifier_key both fold through lower, which keeps comparisons and hash
 * keys in agreement.
 */
#include "host/objects/identifier.h"

namespace host {
namespace {

bool is_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool is_identifier(std::string_view text) {
  // front() needs a non-empty text, so the empty test comes first.
  if (text.empty() || !is_letter(text.front())) return false;
  for (const char c : text)
    if (!is_letter(c) && !is_digit(c)) return false;
  return true;
}

bool same_identifier(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

std::string identifier_key(std::string_view text) {
  std::string key(text);
  for (char& c : key) c = lower(c);
  return key;
}

}  // namespace host
