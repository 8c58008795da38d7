// ArgumentList: the words of a command line, taken apart option by option. Options come as
// "--name value" or "--name=value"; "--" ends them. What is left once every known option is taken
// are the positional words; an unknown option left over is a usage error.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tools::designer {

class ArgumentList {
 public:
  explicit ArgumentList(std::vector<std::string> words) : words_(std::move(words)) {}

  bool take_flag(std::string_view name);
  // The value of an option given at most once (a second one is a usage error).
  std::optional<std::string> take_value(std::string_view name);
  // Every value of an option that may be repeated, in order.
  std::vector<std::string> take_values(std::string_view name);
  // The positional words; raises a usage error for an option nobody took.
  std::vector<std::string> take_rest();
  // The words not taken yet, as they are.
  const std::vector<std::string>& words() const { return words_; }

 private:
  std::vector<std::string> words_;
};

// An integer option in [low, high]; a usage error otherwise.
int parse_int(std::string_view option, std::string_view text, int low, int high);

}  // namespace tools::designer
