/*
 * Joins a program's name to the version macro, which must expand to text that std::string can
 * append.
 */
#include "tools/common/command_line/version.h"

#ifndef TWIRLIX_VERSION
#error "TWIRLIX_VERSION is given by the build, from the project's version"
#endif

namespace tools::common {

std::string version_text(const std::string& program) {
  return program + " " + TWIRLIX_VERSION + "\n";
}

}  // namespace tools::common
