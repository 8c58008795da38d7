#include "platform/layer/files/store_lock.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>

#include "platform/layer/files/pair_staging.h"

namespace platform::layer {
namespace {

bool lock_fd(int fd, int operation) {
  for (;;) {
    if (::flock(fd, operation) == 0) return true;
    if (errno != EINTR) return false;
  }
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the open lock file is still the one at `path`.
bool still_there(int fd, const std::string& path) {
  struct stat open_info {
  }, path_info{};
  return ::fstat(fd, &open_info) == 0 && ::lstat(path.c_str(), &path_info) == 0 &&
         same_file(open_info, path_info);
}

UniqueFd open_lock_file(const std::string& path) {
  UniqueFd fd(::open(path.c_str(),
                     O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                     S_IRUSR | S_IWUSR));
  struct stat info {};
  if (!fd.valid() || ::fstat(fd.get(), &info) != 0) return {};
  if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
    errno = EPERM;
    return {};
  }
  return fd;
}

}  // namespace

StoreLock StoreLock::take(const std::string& store, Kind kind) {
  StoreLock lock;
  if (store.empty()) {
    errno = ENOENT;
    return lock;
  }
  const std::string path = store + std::string(pair_lock_name);
  const int operation = kind == Kind::exclusive ? LOCK_EX : LOCK_SH;
  // Each turn is lost only to a holder that removed the file between our open and our lock.
  for (int turn = 0; turn < 1000; ++turn) {
    UniqueFd fd = open_lock_file(path);
    if (!fd.valid() || !lock_fd(fd.get(), operation)) return lock;
    if (still_there(fd.get(), path)) {
      lock.path_ = path;
      lock.fd_ = std::move(fd);
      lock.kind_ = kind;
      return lock;
    }
  }
  errno = EAGAIN;
  return lock;
}

void StoreLock::release() {
  if (!fd_.valid()) return;
  // A shared holder removes the file only when no one else holds or waits for the lock now; the
  // conversion may let the shared lock go first, which no longer matters at this point.
  const bool exclusive = kind_ == Kind::exclusive || ::flock(fd_.get(), LOCK_EX | LOCK_NB) == 0;
  if (exclusive && still_there(fd_.get(), path_)) ::unlink(path_.c_str());
  fd_ = UniqueFd();
}

}  // namespace platform::layer
