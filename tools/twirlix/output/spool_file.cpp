/*
 * Keeps bytes in a nameless temporary file and gives them back by offset. append hands out the
 * offset that read later needs, and both pass explicit positions to the system, so reading never
 * disturbs where the next append goes. Both carry on after short transfers and interrupted calls;
 * other failures end in fail, which takes its reason from errno.
 */
#include "tools/twirlix/output/spool_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tools/common/tool_error.h"

namespace tools::twirlix {
namespace {

std::string spool_directory() {
  const char* tmpdir = std::getenv("TMPDIR");
  return tmpdir != nullptr && tmpdir[0] == '/' ? tmpdir : "/tmp";
}

int open_unnamed(const std::string& directory) {
#ifdef O_TMPFILE
  const int unnamed = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  // Any failure here, not just a missing feature, falls through to the named file, whose own error
  // is the one reported.
  if (unnamed >= 0) return unnamed;
#endif
  // A file system without unnamed files: a named one, unlinked at once.
  std::string pattern = directory + "/twirlix-frames-XXXXXX";
  // mkostemp writes the chosen name over the X's, so it needs a writable buffer ending in a null.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(name.data());
  return fd;
}

}  // namespace

SpoolFile::SpoolFile(std::string output)
    : output_(std::move(output)), fd_(open_unnamed(spool_directory())) {
  if (fd_ < 0) fail();
}

void SpoolFile::fail() const {
  throw tools::common::failure(
      "cannot write '" + output_ +
      "': its frames cannot be kept in a temporary file: " + std::strerror(errno));
}

SpoolFile::~SpoolFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::uint64_t SpoolFile::append(const std::uint8_t* bytes, std::size_t size) {
  const std::uint64_t offset = end_;
  std::size_t done = 0;
  while (done < size) {
    const ssize_t written =
        ::pwrite(fd_, bytes + done, size - done, static_cast<off_t>(offset + done));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) fail();
    done += static_cast<std::size_t>(written);
  }
  // Moves only after the whole block is written; when append throws, the next one starts at the
  // same offset.
  end_ += size;
  return offset;
}

void SpoolFile::read(std::uint64_t offset, std::uint8_t* bytes, std::size_t size) const {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::pread(fd_, bytes + done, size - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      // End of file does not set errno, so fail would otherwise report a stale reason.
      if (got == 0) errno = EIO;  // shorter than what was written
      fail();
    }
    done += static_cast<std::size_t>(got);
  }
}

}  // namespace tools::twirlix
