// Windows paths on Linux: a backslash is a path separator, and a run of separators acts as one
// (the component joins a directory that already ends in one with another before the name).
#pragma once

#include <string>
#include <string_view>

namespace platform::layer {

std::string native_path(std::string_view windows_path);

}  // namespace platform::layer
