#include "platform/layer/files/private_temp_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/layer/files/unique_fd.h"

namespace platform::layer {
namespace {

constexpr mode_t private_mode = S_IRWXU;

bool trusted(const struct stat& info, uid_t user) {
  return S_ISDIR(info.st_mode) && info.st_uid == user && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

std::optional<std::string> private_temp_dir(const std::string& base, uid_t user) {
  const std::string path = base + "/twirlix-" + std::to_string(user);
  const bool made = ::mkdir(path.c_str(), private_mode) == 0;
  if (!made && errno != EEXIST) return std::nullopt;
  // The umask may have taken bits the owner needs; the checks below still see what is there.
  if (made && ::chmod(path.c_str(), private_mode) != 0) return std::nullopt;
  // Opened without following a link, so the checks concern the directory itself.
  const UniqueFd dir(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat info {};
  if (!dir.valid() || ::fstat(dir.get(), &info) != 0 || !trusted(info, user)) return std::nullopt;
  return path;
}

std::optional<std::string> temp_directory() {
  const char* tmpdir = std::getenv("TMPDIR");
  if (tmpdir != nullptr && tmpdir[0] == '/') {
    std::string path = tmpdir;
    if (path.back() != '/') path += '/';
    return path;
  }
  const std::optional<std::string> dir = private_temp_dir("/tmp", ::getuid());
  if (!dir) return std::nullopt;
  return *dir + '/';
}

}  // namespace platform::layer
