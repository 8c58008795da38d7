#include "platform/layer/files/store_lock.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "platform/layer/files/pair_staging.h"

namespace platform::layer {
namespace {

using Clock = std::chrono::steady_clock;
const std::string lock_name(pair_lock_name);

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the open lock file is still the one at its name.
bool still_there(int dir, int fd) {
  struct stat open_info {
  }, path_info{};
  return ::fstat(fd, &open_info) == 0 &&
         ::fstatat(dir, lock_name.c_str(), &path_info, AT_SYMLINK_NOFOLLOW) == 0 &&
         same_file(open_info, path_info);
}

void pause_for(std::chrono::milliseconds pause) {
  timespec wait{0, static_cast<long>(std::chrono::nanoseconds(pause).count())};
  while (::nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

// Polls for the lock until `deadline`: flock itself would wait without an end.
bool lock_until(int fd, int operation, Clock::time_point deadline) {
  std::chrono::milliseconds pause{1};
  for (;;) {
    if (::flock(fd, operation | LOCK_NB) == 0) return true;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK || Clock::now() >= deadline) return false;
    pause_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds{16});
  }
}

const char* kind_of(mode_t mode) {
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISREG(mode)) return "a file its owner cannot open";
  return "a device";
}

class LockFileOpener {
 public:
  LockFileOpener(int dir, const std::string& store) : dir_(dir), store_(store) {}

  UniqueFd open(StoreLock::Outcome& outcome, std::string& why) {
    // One repair, then the name is what it is.
    for (int turn = 0; turn < 2; ++turn) {
      UniqueFd fd(::openat(dir_, lock_name.c_str(),
                           O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                           S_IRUSR | S_IWUSR));
      const int error = errno;
      struct stat info {};
      if (fd.valid() && ::fstat(fd.get(), &info) == 0 && S_ISREG(info.st_mode) &&
          info.st_uid == ::geteuid()) {
        // Made under a umask that took the owner's bits, the next taker could not open it.
        if ((info.st_mode & 07777) != (S_IRUSR | S_IWUSR)) ::fchmod(fd.get(), S_IRUSR | S_IWUSR);
        return fd;
      }
      fd = UniqueFd();
      if (!fd.valid() && (error == EROFS || (error == EACCES && absent()))) {
        outcome = StoreLock::Outcome::read_only;
        why = "the store " + store_ + " cannot be written, so its lock cannot be made";
        return {};
      }
      if (!repair(why)) {
        outcome = StoreLock::Outcome::unusable;
        return {};
      }
    }
    outcome = StoreLock::Outcome::unusable;
    why = "the lock of the store " + store_ + " keeps being replaced";
    return {};
  }

 private:
  bool absent() const {
    struct stat info {};
    return ::fstatat(dir_, lock_name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
  }

  // What holds the lock's name is removed, or opened to its owner again, when it is the user's.
  bool repair(std::string& why) {
    const std::string the_lock = "the lock " + lock_name + " of the store " + store_;
    struct stat info {};
    if (::fstatat(dir_, lock_name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) return true;  // gone meanwhile: try again
      why = "cannot look at " + the_lock + ": " + std::strerror(errno);
      return false;
    }
    if (info.st_uid != ::geteuid()) {
      why = the_lock + " is " + (S_ISREG(info.st_mode) ? "a file" : kind_of(info.st_mode)) +
            " of another user's (uid " + std::to_string(info.st_uid) +
            "), which the store neither uses nor removes";
      return false;
    }
    const bool repaired =
        S_ISREG(info.st_mode)
            ? ::fchmodat(dir_, lock_name.c_str(), S_IRUSR | S_IWUSR, AT_SYMLINK_NOFOLLOW) == 0
            : ::unlinkat(dir_, lock_name.c_str(), S_ISDIR(info.st_mode) ? AT_REMOVEDIR : 0) == 0;
    if (!repaired)
      why = the_lock + " is " + kind_of(info.st_mode) + " that cannot be repaired (" +
            std::strerror(errno) + ")";
    return repaired;
  }

  int dir_;
  const std::string& store_;
};

}  // namespace

StoreLock StoreLock::take(const StoreRoot& root, Kind kind) {
  StoreLock lock;
  if (!root.valid()) {
    lock.why_ = "the store has no directory";
    return lock;
  }
  lock.dir_ = UniqueFd(::fcntl(root.fd(), F_DUPFD_CLOEXEC, 0));
  if (!lock.dir_.valid()) {
    lock.why_ = std::string("cannot keep the store's directory open: ") + std::strerror(errno);
    return lock;
  }
  const int operation = kind == Kind::exclusive ? LOCK_EX : LOCK_SH;
  const Clock::time_point deadline = Clock::now() + longest_wait;
  LockFileOpener opener(lock.dir_.get(), root.path());
  // Each turn is lost only to a holder that removed the file between our open and our lock.
  for (;;) {
    UniqueFd fd = opener.open(lock.outcome_, lock.why_);
    if (!fd.valid()) return lock;
    if (!lock_until(fd.get(), operation, deadline) || Clock::now() > deadline) {
      lock.outcome_ = Outcome::busy;
      lock.why_ = "another program has held the lock of the store " + root.path() +
                  " for longer than " + std::to_string(longest_wait.count()) + " ms";
      return lock;
    }
    if (still_there(lock.dir_.get(), fd.get())) {
      lock.fd_ = std::move(fd);
      lock.kind_ = kind;
      lock.outcome_ = Outcome::held;
      return lock;
    }
  }
}

void StoreLock::release() {
  if (!fd_.valid()) return;
  // A shared holder removes the file only when no one else holds or waits for the lock now; the
  // conversion may let the shared lock go first, which no longer matters at this point.
  const bool exclusive = kind_ == Kind::exclusive || ::flock(fd_.get(), LOCK_EX | LOCK_NB) == 0;
  if (exclusive && still_there(dir_.get(), fd_.get())) ::unlinkat(dir_.get(), lock_name.c_str(), 0);
  fd_ = UniqueFd();
}

}  // namespace platform::layer
