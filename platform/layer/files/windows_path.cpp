#include "platform/layer/files/windows_path.h"

namespace platform::layer {

std::string native_path(std::string_view windows_path) {
  std::string path;
  path.reserve(windows_path.size());
  for (const char c : windows_path) {
    const bool separator = c == '\\' || c == '/';
    // A leading "//" would mean something of its own to POSIX; collapsing avoids it too.
    if (separator && !path.empty() && path.back() == '/') continue;
    path.push_back(separator ? '/' : c);
  }
  return path;
}

}  // namespace platform::layer
