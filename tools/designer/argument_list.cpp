/*
 * The option methods scan the words still held, erase what they recognise and keep the others in
 * order. A caller therefore takes its known options first and calls take_rest last, when an option
 * still there is one nobody took. The scans stop at the first "--", which stays in the list for
 * take_rest.
 */
#include "tools/designer/argument_list.h"

#include <charconv>

#include "tools/common/tool_error.h"

namespace tools::designer {
namespace {

constexpr std::string_view end_of_options = "--";

// A single-dash word such as "-5" is no option here, so take_rest hands it on as positional.
bool is_option(std::string_view word) {
  return word.size() > 2 && word.starts_with("--");
}

}  // namespace

bool ArgumentList::take_flag(std::string_view name) {
  bool found = false;
  for (auto it = words_.begin(); it != words_.end() && *it != end_of_options;) {
    if (*it == name) {
      found = true;
      // The scan goes on after a match, so a repeated flag leaves nothing behind for take_rest to
      // refuse.
      it = words_.erase(it);
    } else {
      ++it;
    }
  }
  return found;
}

std::vector<std::string> ArgumentList::take_values(std::string_view name) {
  std::vector<std::string> values;
  const std::string joined = std::string(name) + "=";
  for (auto it = words_.begin(); it != words_.end() && *it != end_of_options;) {
    if (*it == name) {
      if (it + 1 == words_.end())
        throw tools::common::usage_error(std::string(name) + " needs a value");
      // The next word is the value whatever it looks like: "--left -5" yields "-5".
      values.push_back(*(it + 1));
      it = words_.erase(it, it + 2);
    } else if (it->starts_with(joined)) {
      values.push_back(it->substr(joined.size()));
      it = words_.erase(it);
    } else {
      ++it;
    }
  }
  return values;
}

std::optional<std::string> ArgumentList::take_value(std::string_view name) {
  std::vector<std::string> values = take_values(name);
  if (values.empty()) return std::nullopt;
  if (values.size() > 1)
    throw tools::common::usage_error(std::string(name) + " is given more than once");
  return values.front();
}

std::vector<std::string> ArgumentList::take_rest() {
  std::vector<std::string> rest;
  bool options_ended = false;
  for (const std::string& word : words_) {
    if (!options_ended && word == end_of_options) {
      // Only the first "--" is dropped; a later one is a positional word.
      options_ended = true;
    } else if (!options_ended && is_option(word)) {
      throw tools::common::usage_error("unknown option " + word);
    } else {
      rest.push_back(word);
    }
  }
  words_.clear();
  return rest;
}

int parse_int(std::string_view option, std::string_view text, int low, int high) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so "12x" gives 12 and only the end test
  // refuses it; empty or overflowing text sets error.
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
    throw tools::common::usage_error(std::string(option) + " takes a whole number from " +
                                     std::to_string(low) + " to " + std::to_string(high) +
                                     ", not \"" + std::string(text) + "\"");
  return value;
}

}  // namespace tools::designer
