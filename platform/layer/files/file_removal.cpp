// Removes by name with unlink, which never follows a link: whatever is swapped in between the
// check and the removal, only a name in that directory goes, never a file a link points at.
#include "platform/file_removal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/layer/files/windows_path.h"

namespace platform {

Removal remove_own_file(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) return Removal::refused;
  const std::string native = layer::native_path(path);
  struct stat info {};
  if (::lstat(native.c_str(), &info) != 0)
    return errno == ENOENT ? Removal::absent : Removal::refused;
  if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) return Removal::refused;
  if (::unlink(native.c_str()) == 0) return Removal::removed;
  return errno == ENOENT ? Removal::absent : Removal::refused;
}

}  // namespace platform
