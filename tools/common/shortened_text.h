// What the tools' messages show of a long text (a 10 MB string from a form file, a file name):
// the start and the end, with how much was left out between them, so that a message stays a line
// a user can read and still says what is wrong, which usually comes last.
#pragma once

#include <cstddef>
#include <string>

namespace tools::common {

// `text` itself when it has at most head + tail bytes; otherwise its first `head` and last `tail`
// bytes around "…(N more bytes)…", each cut where a UTF-8 character starts.
std::string shortened(const std::string& text, std::size_t head = 400, std::size_t tail = 200);

}  // namespace tools::common
