// Command-line parsing shared by the tools: each command declares the options it takes; an
// option is "--name value" or "--name=value", a flag is "--name", "--" ends the options. Unknown
// options, a missing value and an option given twice are usage errors, as are values that do not
// parse whole (trailing characters, out of range): nothing is silently cut or wrapped.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tools::common {

struct OptionRule {
  std::string name;  // without the leading "--"
  bool takes_value = true;
};

class ParsedArguments {
 public:
  bool has(const std::string& name) const { return values_.count(name) != 0; }
  std::optional<std::string> value(const std::string& name) const;
  const std::vector<std::string>& positional() const { return positional_; }

 private:
  friend ParsedArguments parse_arguments(const std::vector<std::string>&,
                                         const std::vector<OptionRule>&);
  std::map<std::string, std::string> values_;  // a flag holds ""
  std::vector<std::string> positional_;
};

// Throws ToolError (usage) for a command line that does not fit `rules`.
ParsedArguments parse_arguments(const std::vector<std::string>& args,
                                const std::vector<OptionRule>& rules);

struct Size {
  int width = 0;
  int height = 0;
};
struct Position {
  int left = 0;
  int top = 0;
};

// `option` names the option in error messages ("--size").
Size parse_size(const std::string& text, const std::string& option, int max_side);
Position parse_position(const std::string& text, const std::string& option);
std::int64_t parse_integer(const std::string& text, const std::string& option, std::int64_t low,
                           std::int64_t high);
double parse_real(const std::string& text, const std::string& option);

}  // namespace tools::common
