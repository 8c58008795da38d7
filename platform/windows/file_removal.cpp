// DeleteFileA removes a link itself, never what it points at; a directory or a reparse point
// (a link or a junction) is left alone all the same, as our own layer leaves them.
#include "platform/file_removal.h"

#include <windows.h>

namespace platform {

Removal remove_own_file(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) return Removal::refused;
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Removal::absent
                                                                          : Removal::refused;
  }
  if ((attributes &
       (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) != 0)
    return Removal::refused;
  if (::DeleteFileA(path.c_str()) != 0) return Removal::removed;
  return ::GetLastError() == ERROR_FILE_NOT_FOUND ? Removal::absent : Removal::refused;
}

}  // namespace platform
