/*
 * Fills lines greedily in one pass over the words, counting `first` towards the first line's
 * width.
 */
#include "tools/common/command_line/wrapped_text.h"

#include <algorithm>
#include <utility>

namespace tools::common {

std::string wrapped(std::string first, std::string_view words, std::size_t column,
                    std::size_t width) {
  std::string text = std::move(first);
  std::size_t line_start = 0;
  bool line_has_words = false;
  std::size_t at = 0;
  while (at < words.size()) {
    const std::size_t end = std::min(words.find(' ', at), words.size());
    const std::string_view word = words.substr(at, end - at);
    // The 1 is the joining space: at width 10, a 9-character line and a 2-letter word make 12, so
    // it breaks. A line's first word skips the test, however long.
    if (line_has_words && text.size() - line_start + 1 + word.size() > width) {
      text += '\n';
      line_start = text.size();
      text.append(column, ' ');
      line_has_words = false;
    }
    if (line_has_words) text += ' ';
    text += word;
    line_has_words = true;
    // Steps over the space; after the last word this passes the end and stops the loop.
    at = end + 1;
  }
  return text + '\n';
}

}  // namespace tools::common
