#include "platform/layer/files/buffered_file.h"

#include <cerrno>

namespace platform::layer {

bool RawFd::write_all(const std::uint8_t* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t written = ::write(fd_.get(), bytes, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
  return true;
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
    : buffer_(RawFd(replacement.take_file()), Access::write),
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
