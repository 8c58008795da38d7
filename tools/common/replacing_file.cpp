#include "tools/common/replacing_file.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/stale_files.h"
#include "tools/common/file_kind.h"
#include "tools/common/tool_error.h"

namespace tools::common {
namespace {

std::string directory_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_name_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

constexpr std::size_t kRandomLetters = 8;

// What every temporary name beside `path` starts with, its directory aside: ".name.".
// Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) about "." + std::string.
std::string temporary_prefix(const std::string& path) {
  std::string prefix = ".";
  prefix.append(base_name_of(path), 0, 200);
  prefix += '.';
  return prefix;
}

// A random name beside `path`: "dir/.name.XXXXXXXX", short enough for any file system's names.
std::string temporary_name_beside(const std::string& path) {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::uint8_t random[8] = {};
  if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
    const auto fallback =
        static_cast<std::uint64_t>(::getpid()) ^ reinterpret_cast<std::uintptr_t>(&random);
    std::memcpy(random, &fallback, sizeof random);
  }
  static_assert(sizeof random == kRandomLetters);
  std::string name = temporary_prefix(path);
  for (const std::uint8_t byte : random) name += kLetters[byte % (sizeof kLetters - 1)];
  const std::string directory = directory_of(path);
  return (directory == "/" ? "/" : directory + "/") + name;
}

}  // namespace

ReplacingFile::ReplacingFile(std::string target) : target_(std::move(target)) {
  if (target_.empty()) throw failure("cannot write '': no file named");
  struct stat info {};
  mode_t mode = 0666;  // less the umask, which open() applies
  if (::lstat(target_.c_str(), &info) == 0) {
    replaced_ = target_;
    if (S_ISLNK(info.st_mode)) {
      const std::unique_ptr<char, decltype(&::free)> resolved(::realpath(target_.c_str(), nullptr),
                                                              &::free);
      if (resolved == nullptr) fail("it is a symbolic link to nothing, which is left alone");
      replaced_ = resolved.get();
      if (::stat(replaced_.c_str(), &info) != 0) fail(std::strerror(errno));
      if (!S_ISREG(info.st_mode))
        fail("it is a symbolic link to " + file_kind(info.st_mode) + ", which is left alone");
    } else if (!S_ISREG(info.st_mode)) {
      fail("it is " + file_kind(info.st_mode) + ", not a regular file, and is left alone");
    }
    replaces_existing_ = true;
    mode = info.st_mode & 0777;  // not a set-user-ID bit the old file may have had
  } else if (errno == ENOENT) {
    replaced_ = target_;
  } else {
    fail(std::strerror(errno));
  }

  // What writers killed before they were done left here (their locks are gone with them).
  platform::remove_stale_temporaries(directory_of(replaced_), temporary_prefix(replaced_),
                                     kRandomLetters);
  make_temporary(mode);
  if (replaces_existing_) {
    // The replacement keeps what the old file had; open() took the umask off the bits, and a
    // file another user owns (the tool run as root) stays theirs where the system allows it.
    ::fchmod(fd_, mode);
    if ((info.st_uid != ::geteuid() || info.st_gid != ::getegid()) &&
        ::fchown(fd_, info.st_uid, info.st_gid) != 0) {
      // Not allowed: the replacement is the writer's own, as a new file would be.
    }
  }
}

void ReplacingFile::make_temporary(mode_t mode) {
  const SignalsHeld held;  // until the file is registered for removal on a signal
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    temporary_ = temporary_name_beside(replaced_);
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd_ < 0 && errno != EEXIST)
      fail("cannot make a temporary file beside it: " + std::string(std::strerror(errno)));
    if (fd_ >= 0 && !platform::hold_as_writer(fd_, temporary_)) {
      // Another writer's cleaning took it for a dead writer's file before it was held.
      ::close(fd_);
      fd_ = -1;
    }
  }
  if (fd_ < 0) fail("cannot make a temporary file beside it: every name tried is taken");
  // The lock stays held through this descriptor until the file is renamed or removed, after the
  // writing one is closed; without a descriptor to spare, only while that one is open.
  lock_fd_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  cleanup_ = SignalCleanup::file(temporary_);
}

ReplacingFile::~ReplacingFile() {
  close_all();
  if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

std::FILE* ReplacingFile::stream() {
  if (stream_ != nullptr) return stream_;
  const int copy = ::dup(fd_);
  if (copy < 0) fail(std::strerror(errno));
  stream_ = ::fdopen(copy, "wb");
  if (stream_ == nullptr) {
    const int error = errno;
    ::close(copy);
    fail(std::strerror(error));
  }
  return stream_;
}

void ReplacingFile::write(const void* bytes, std::size_t size) {
  const auto* at = static_cast<const char*>(bytes);
  while (size > 0) {
    const ssize_t done = ::write(fd_, at, size);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) fail(std::strerror(errno));
    at += done;
    size -= static_cast<std::size_t>(done);
  }
}

void ReplacingFile::commit() {
  if (stream_ != nullptr) {
    const bool flushed = std::fflush(stream_) == 0 && !std::ferror(stream_);
    const int error = errno;
    const bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    if (!flushed || !closed) fail(std::strerror(flushed ? errno : error));
  }
  if (replaces_existing_ && ::fsync(fd_) != 0) fail(std::strerror(errno));
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) fail(std::strerror(errno));
  if (::rename(temporary_.c_str(), replaced_.c_str()) != 0) fail(std::strerror(errno));
  committed_ = true;
  cleanup_.release();
  if (lock_fd_ >= 0) ::close(lock_fd_);
  lock_fd_ = -1;
}

void ReplacingFile::fail(const std::string& why) const {
  throw failure("cannot write '" + target_ + "': " + why);
}

void ReplacingFile::close_all() {
  if (stream_ != nullptr) std::fclose(stream_);
  stream_ = nullptr;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace tools::common
