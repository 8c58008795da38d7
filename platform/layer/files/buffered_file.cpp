#include "platform/layer/files/buffered_file.h"

#include <fcntl.h>

#include <cerrno>

namespace platform::layer {

bool RawFd::write_all(const std::uint8_t* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t written = ::write(fd_.get(), bytes, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    count -= static_cast<std::size_t>(written);
    written_ += static_cast<std::uint64_t>(written);
  }
  if (synced_later_) start_writeback();
  return true;
}

// The disk takes each few MiB while the rest is still being made, instead of all of it in the
// sync that puts the file in place, where a large pair waited on all of it. Only a
// hint: the sync still waits for every byte, and a failure here shows there.
void RawFd::start_writeback() {
  constexpr std::uint64_t step = std::uint64_t{8} << 20;
  if (written_ - written_back_ < step) return;
  ::sync_file_range(fd_.get(), static_cast<off_t>(written_back_),
                    static_cast<off_t>(written_ - written_back_), SYNC_FILE_RANGE_WRITE);
  written_back_ = written_;
}

bool RawFd::read_some(std::uint8_t* bytes, std::size_t count, std::size_t& got) {
  got = 0;
  for (;;) {
    const ssize_t read = ::read(fd_.get(), bytes, count);
    if (read >= 0) {
      got = static_cast<std::size_t>(read);
      return true;
    }
    if (errno != EINTR) return false;
  }
}

BufferedFile::BufferedFile(UniqueFd fd, Access access) : buffer_(RawFd(std::move(fd)), access) {}

BufferedFile::BufferedFile(FileReplacement replacement)
    : buffer_(RawFd(replacement.take_file(), replacement.staged()), Access::write),
      replacement_(std::move(replacement)) {}

BufferedFile::~BufferedFile() {
  if (buffer_.valid() && !replacement_.started()) close();
}

bool BufferedFile::close() {
  if (!buffer_.valid()) return false;
  const bool written = buffer_.close();
  if (!replacement_.started()) return written;
  if (written) return replacement_.commit();
  replacement_.abandon();
  return false;
}

}  // namespace platform::layer
