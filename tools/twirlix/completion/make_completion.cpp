// Writes twirlix's bash completion from its template, with the property options taken from the
// component's property table, so that a new property is offered as soon as it is published.
//   twirlix_make_completion TEMPLATE OUTPUT
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/common/command_line/wrapped_text.h"
#include "tools/common/properties/property_options.h"

namespace {

constexpr const char* kPlaceholder = "@PROPERTY_OPTIONS@";
// The lines after the first start in this column, as the script's own continuation lines do.
constexpr std::size_t kColumn = 4;
constexpr std::size_t kWidth = 96;

// The options wrapped as if they started in `column`, where the placeholder stands.
std::string property_options(std::size_t column) {
  std::string words;
  for (const std::string& name : tools::common::property_option_names()) {
    if (!words.empty()) words += ' ';
    words += name;
  }
  std::string text = tools::common::wrapped(std::string(column, ' '), words, kColumn, kWidth);
  text.pop_back();  // the template holds the line's end
  return text.substr(column);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: twirlix_make_completion TEMPLATE OUTPUT\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t at = text.find(kPlaceholder);
  if (!in.good() && !in.eof()) {
    std::fprintf(stderr, "twirlix_make_completion: cannot read %s\n", argv[1]);
    return 1;
  }
  if (at == std::string::npos) {
    std::fprintf(stderr, "twirlix_make_completion: %s has no %s\n", argv[1], kPlaceholder);
    return 1;
  }
  const std::size_t line_start = text.rfind('\n', at) + 1;  // 0 on the first line
  text.replace(at, std::string(kPlaceholder).size(), property_options(at - line_start));
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    std::fprintf(stderr, "twirlix_make_completion: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
