// The files opened by OpenFile, by the handle they were given, and what a replacement does at its
// close while the stored pair changes (staged for the change, or put in place at once).
#pragma once

#include <map>

#include "platform/windows/files/buffered_file.h"

namespace platform::windows {

struct OpenFiles {
  std::map<HANDLE, BufferedFile> files;
  BufferedFile::Stager stager;  // empty outside a change of the stored pair
};

OpenFiles& open_files();

}  // namespace platform::windows
