// Help paragraphs wrapped to the width of the tools' help, so that a line built from a table
// (formats, properties) reads as the hand-written lines beside it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tools::common {

// `first` (the option and the spaces up to its column), then `words` wrapped into lines of at
// most `width` characters, the lines after the first indented to `column`; ends in a new line.
// A word longer than a line has one to itself.
std::string wrapped(std::string first, std::string_view words, std::size_t column,
                    std::size_t width);

}  // namespace tools::common
