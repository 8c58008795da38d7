// What `--version` prints: the program's name and the project's version ("twirlix 1.0.0").
#pragma once

#include <string>

namespace tools::common {

// "NAME VERSION\n", the version being the one the build was configured with.
std::string version_text(const std::string& program);

}  // namespace tools::common
