#include "platform/layer/files/private_temp_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/layer/files/unique_fd.h"
#include "platform/why_report.h"

namespace platform::layer {
namespace {

constexpr mode_t private_mode = S_IRWXU;

bool open_to_others(const struct stat& info) {
  return (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

std::string mode_text(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// Why `info` (of the directory at `path`) is no private directory of `user`'s, or empty.
std::string distrust(const struct stat& info, uid_t user) {
  if (!S_ISDIR(info.st_mode)) return "is no directory";
  if (info.st_uid != user)
    return "belongs to another user (uid " + std::to_string(info.st_uid) + ")";
  if (open_to_others(info))
    return "may be written by others (mode " + mode_text(info.st_mode) + ")";
  return {};
}

std::optional<std::string> refuse(std::string* why, const std::string& path, std::string reason) {
  if (why != nullptr) *why = "the private temporary directory " + path + " " + reason;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> private_temp_dir(const std::string& base, uid_t user, std::string* why) {
  const std::string path = base + "/twirlix-" + std::to_string(user);
  const bool made = ::mkdir(path.c_str(), private_mode) == 0;
  if (!made && errno != EEXIST)
    return refuse(why, path, std::string("cannot be made (") + std::strerror(errno) + ")");
  // The umask may have taken bits the owner needs; the checks below still see what is there.
  if (made && ::chmod(path.c_str(), private_mode) != 0)
    return refuse(why, path, std::string("cannot be made private (") + std::strerror(errno) + ")");
  // Opened without following a link, so the checks concern the directory itself.
  const UniqueFd dir(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat info {};
  if (!dir.valid() || ::fstat(dir.get(), &info) != 0) {
    struct stat named {};
    if (::lstat(path.c_str(), &named) == 0 && S_ISLNK(named.st_mode))
      return refuse(why, path, "is a symbolic link");
    return refuse(why, path, std::string("cannot be opened (") + std::strerror(errno) + ")");
  }
  const std::string fault = distrust(info, user);
  if (!fault.empty()) return refuse(why, path, fault);
  return path;
}

std::optional<std::string> temp_directory() {
  const char* tmpdir = std::getenv("TMPDIR");
  std::string why;
  std::optional<std::string> dir;
  if (tmpdir != nullptr && tmpdir[0] == '/') {
    std::string path = tmpdir;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    struct stat info {};
    // One that is not there yet holds nothing of anyone's; the store then finds and keeps nothing.
    if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
      return path + (path == "/" ? "" : "/");
    if (open_to_others(info)) {
      dir = private_temp_dir(path, ::getuid(), &why);  // as under /tmp
    } else if (info.st_uid != ::geteuid() && info.st_uid != 0) {
      why = "TMPDIR " + path + " belongs to another user (uid " + std::to_string(info.st_uid) +
            "), who could replace what is kept in it";
    } else {
      dir = path;
    }
  } else {
    dir = private_temp_dir("/tmp", ::getuid(), &why);
  }
  if (!dir) {
    report_why(why + ": no picture is stored or read");
    return std::nullopt;
  }
  return *dir == "/" ? *dir : *dir + '/';
}

}  // namespace platform::layer
