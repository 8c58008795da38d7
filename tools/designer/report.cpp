/*
 * Cuts the message at each newline; the do-while prints the prefix even for an empty message or
 * after a final newline.
 */
#include "tools/designer/report.h"

#include <iostream>

namespace tools::designer {

void report(const std::string& message) {
  std::size_t start = 0;
  do {
    const std::size_t end = message.find('\n', start);
    std::cerr << "twirlix-designer: " << message.substr(start, end - start) << "\n";
    start = end == std::string::npos ? end : end + 1;
  } while (start != std::string::npos);
}

}  // namespace tools::designer
