/*
 * Turns a command line into named values and positional arguments, and the text of single values
 * into numbers, sizes and positions. parse_arguments checks names against the command's rules but
 * keeps each value as text; the other parse functions convert such text and take the option's name
 * for their messages. Sizes and positions are split at their separator and each half goes through
 * parse_integer, so ranges and stray characters are refused in one place.
 */
#include "tools/common/command_line/arguments.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "tools/common/tool_error.h"

namespace tools::common {
namespace {

// The pointer goes into `rules` itself, so it holds only while that vector is alive and unchanged;
// null means no such option.
const OptionRule* find_rule(const std::vector<OptionRule>& rules, const std::string& name) {
  const auto found = std::find_if(rules.begin(), rules.end(),
                                  [&](const OptionRule& rule) { return rule.name == name; });
  return found == rules.end() ? nullptr : &*found;
}

// "123" but not "", "+", "12x", " 12" or "0x1F": digits with an optional leading minus.
bool is_integer_text(const std::string& text) {
  // A lone "-" has size 1 and start 1, so the size test below refuses it.
  const std::size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
  return text.size() > start &&
         std::all_of(text.begin() + static_cast<std::ptrdiff_t>(start), text.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

// Splits "AxB" (or "A,B") at the separator; both halves must be there.
std::pair<std::string, std::string> split_pair(const std::string& text, char separator,
                                               const std::string& option, const char* form) {
  // Only the first separator counts: "1x2x3" gives "1" and "2x3", and parse_integer then refuses
  // the second half.
  const std::size_t at = text.find(separator);
  if (at == std::string::npos || at == 0 || at + 1 == text.size()) {
    throw usage_error(option + ": '" + text + "' is not of the form " + form);
  }
  return {text.substr(0, at), text.substr(at + 1)};
}

}  // namespace

std::optional<std::string> ParsedArguments::value(const std::string& name) const {
  const auto found = values_.find(name);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

ParsedArguments parse_arguments(const std::vector<std::string>& args,
                                const std::vector<OptionRule>& rules) {
  ParsedArguments parsed;
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A single dash does not start an option, so "-5" and "-" are positional.
    if (options_ended || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
      parsed.positional_.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    // In "--size=3x2" the sign is at index 6, so the name is the 4 characters from index 2; a
    // later '=' stays in the value.
    const std::size_t equals = arg.find('=');
    const std::string name =
        arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    const OptionRule* rule = find_rule(rules, name);
    if (rule == nullptr) throw usage_error("unknown option --" + name + " (see --help)");
    if (parsed.values_.count(name)) throw usage_error("--" + name + " is given twice");
    std::string value;
    if (!rule->takes_value) {
      if (equals != std::string::npos) throw usage_error("--" + name + " takes no value");
    } else if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // The next argument is taken whatever it looks like, even "--" or another option's name, and
      // the loop then skips it.
      value = args[++i];
    } else {
      throw usage_error("--" + name + " needs a value");
    }
    parsed.values_.emplace(name, std::move(value));
  }
  return parsed;
}

std::int64_t parse_integer(const std::string& text, const std::string& option, std::int64_t low,
                           std::int64_t high) {
  const auto refuse = [&] {
    return usage_error(option + ": '" + text + "' is not a whole number from " +
                       std::to_string(low) + " to " + std::to_string(high));
  };
  // The lowest 64-bit value, -9223372036854775808, is 20 characters long, so longer text is
  // refused even when the excess is leading zeros.
  if (!is_integer_text(text) || text.size() > 20) throw refuse();
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  if (errno == ERANGE || *end != '\0' || value < low || value > high) throw refuse();
  return value;
}

double parse_real(const std::string& text, const std::string& option) {
  // strtod also takes "nan", "inf" and hexadecimal reals; the component's setter decides which
  // values it refuses, so all of them are passed on.
  errno = 0;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // Overflow ("1e400") gives an infinity with ERANGE and is refused, while underflow ("1e-400")
  // gives a value at or near zero and passes; a written "inf" sets no ERANGE and passes too.
  if (text.empty() || *end != '\0' || end == text.c_str() || text.front() == ' ' ||
      (errno == ERANGE && (value > 1 || value < -1))) {
    throw usage_error(option + ": '" + text + "' is not a number");
  }
  return value;
}

Size parse_size(const std::string& text, const std::string& option, int max_side) {
  const auto [w, h] = split_pair(text, 'x', option, "WxH (for example 320x240)");
  return Size{static_cast<int>(parse_integer(w, option + " width", 1, max_side)),
              static_cast<int>(parse_integer(h, option + " height", 1, max_side))};
}

Position parse_position(const std::string& text, const std::string& option) {
  // A form may stand partly off the screen, as on the real desktop; the bound only keeps the
  // arithmetic of the effects far from overflow.
  constexpr std::int64_t kLimit = 1 << 20;
  const auto [l, t] = split_pair(text, ',', option, "L,T (for example 100,80)");
  return Position{static_cast<int>(parse_integer(l, option + " left", -kLimit, kLimit)),
                  static_cast<int>(parse_integer(t, option + " top", -kLimit, kLimit))};
}

}  // namespace tools::common
