/*
 * Opens a path only if it names a regular file, then hands out its bytes from start to end. The
 * constructor checks the path, opens it and checks again what it got; any refusal goes through
 * fail(), which throws. A finished reader owns its descriptor until it is destroyed.
 */
#include "tools/twirlix/inspect/store_file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/common/file_kind.h"
#include "tools/common/tool_error.h"

namespace tools::twirlix {

StoreFileReader::StoreFileReader(const std::string& path, const std::string& what)
    : path_(path), what_(what) {
  struct stat info {};
  // Looked at before it is opened, so that no device is even opened.
  if (::lstat(path.c_str(), &info) != 0) fail(std::strerror(errno));
  // lstat describes the link itself; stat would follow it and this test would never be true.
  if (S_ISLNK(info.st_mode)) fail("it is a symbolic link, which the component does not follow");
  if (!S_ISREG(info.st_mode))
    fail("it is " + tools::common::file_kind(info.st_mode) + ", not a regular file");
  // Whatever took its place since is caught by the same refusals on what was opened.
  fd_ = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) fail(std::strerror(errno));
  // fstat asks about the opened file, whatever the path names by now.
  if (::fstat(fd_, &info) != 0) fail(std::strerror(errno));
  if (!S_ISREG(info.st_mode))
    fail("it is " + tools::common::file_kind(info.st_mode) + ", not a regular file");
  // O_NONBLOCK was needed only so that opening a FIFO would not wait for a writer; the other
  // status flags are kept.
  const int status = ::fcntl(fd_, F_GETFL);
  if (status < 0 || ::fcntl(fd_, F_SETFL, status & ~O_NONBLOCK) != 0) fail(std::strerror(errno));
  length_ = static_cast<std::uint64_t>(info.st_size);
}

StoreFileReader::~StoreFileReader() {
  if (fd_ >= 0) ::close(fd_);
}

std::size_t StoreFileReader::read(std::span<std::uint8_t> buffer) {
  std::size_t filled = 0;
  // One ::read may give less than asked before the end, so it is repeated until the buffer is full
  // or it returns 0. inspect_pair relies on this, taking a short count as the end.
  while (filled < buffer.size()) {
    const ssize_t got = ::read(fd_, buffer.data() + filled, buffer.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0)
      throw tools::common::failure("cannot read the " + what_ + " '" + path_ +
                                   "': " + std::strerror(errno));
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  return filled;
}

void StoreFileReader::fail(const std::string& why) const {
  throw tools::common::failure("cannot open the " + what_ + " '" + path_ + "': " + why);
}

}  // namespace tools::twirlix
