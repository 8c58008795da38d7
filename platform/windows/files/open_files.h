// The files opened by OpenFile, by the handle they were given, and what a replacement does at its
// close while the stored pair changes (staged for the change, or put in place at once).
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/windows/files/buffered_file.h"

namespace platform::windows {

struct OpenFiles {
  std::map<HANDLE, BufferedFile> files;
  std::vector<std::shared_ptr<PairStaging>> stagings;  // the open changes of stored pairs
};

OpenFiles& open_files();

}  // namespace platform::windows
