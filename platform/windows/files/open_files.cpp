/*
 * Holds one process-wide table of open files, built on first use.
 */
#include "platform/windows/files/open_files.h"

namespace platform::windows {

OpenFiles& open_files() {
  static OpenFiles table;
  return table;
}

}  // namespace platform::windows
