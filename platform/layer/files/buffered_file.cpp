/*
 * Puts one buffer between callers and a file descriptor, used in the single direction that access_
 * names. For reading, next_ to used_ are the bytes not handed out yet; for writing, the first
 * used_ bytes wait for flush(). A failed write sticks in failed_, and later writes and flushes
 * fail as well. With a FileReplacement, close() flushes, closes and then commits, and abandons the
 * replacement if either of the first two steps failed.
 */
#include "platform/layer/files/buffered_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform::layer {
namespace {

bool write_all(int fd, const std::uint8_t* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t written = ::write(fd, bytes, count);
    if (written < 0 && errno == EINTR) continue;
    // A write of 0 bytes counts as failure, so the loop cannot spin without progress.
    if (written <= 0) return false;
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
  return true;
}

// Bytes read, 0 at the end of the file, -1 on an error.
ssize_t read_some(int fd, std::uint8_t* bytes, std::size_t count) {
  for (;;) {
    const ssize_t got = ::read(fd, bytes, count);
    if (got >= 0 || errno != EINTR) return got;
  }
}

}  // namespace

BufferedFile::BufferedFile(UniqueFd fd, Access access)
    : fd_(std::move(fd)), access_(access), buffer_(buffer_size) {}

BufferedFile::BufferedFile(FileReplacement replacement)
    : fd_(replacement.take_fd()),
      access_(Access::write),
      replacement_(std::move(replacement)),
      buffer_(buffer_size) {}

BufferedFile::~BufferedFile() {
  // A replacement dropped without close() is not committed here, so a half-written one does not
  // take effect.
  if (fd_.valid() && !replacement_.started()) close();
}

// Returning true with done below bytes means the file ended; after an error, done still counts
// what was copied before it.
bool BufferedFile::read(void* buffer, std::size_t bytes, std::size_t& done) {
  done = 0;
  if (access_ != Access::read || !fd_.valid()) return false;
  auto* out = static_cast<std::uint8_t*>(buffer);
  while (done < bytes) {
    if (next_ == used_) {
      if (bytes - done >= buffer_.size()) {  // a large read needs no detour through the buffer
        const ssize_t got = read_some(fd_.get(), out + done, bytes - done);
        if (got < 0) return false;
        if (got == 0) return true;
        done += static_cast<std::size_t>(got);
        continue;
      }
      if (!fill()) return false;
      if (used_ == 0) return true;  // end of the file
    }
    const std::size_t take = std::min(bytes - done, used_ - next_);
    std::memcpy(out + done, buffer_.data() + next_, take);
    next_ += take;
    done += take;
  }
  return true;
}

bool BufferedFile::fill() {
  next_ = used_ = 0;
  const ssize_t got = read_some(fd_.get(), buffer_.data(), buffer_.size());
  if (got < 0) return false;
  used_ = static_cast<std::size_t>(got);
  return true;
}

bool BufferedFile::write(const void* buffer, std::size_t bytes) {
  if (access_ != Access::write || !fd_.valid() || failed_) return false;
  if (bytes == 0) return true;
  const auto* in = static_cast<const std::uint8_t*>(buffer);
  // Earlier bytes go out first, which keeps the order right when a large block is then written
  // directly.
  if (used_ + bytes > buffer_.size() && !flush()) return false;
  if (bytes >= buffer_.size()) {
    failed_ = !write_all(fd_.get(), in, bytes);
    return !failed_;
  }
  std::memcpy(buffer_.data() + used_, in, bytes);
  used_ += bytes;
  return true;
}

bool BufferedFile::flush() {
  if (failed_) return false;
  failed_ = !write_all(fd_.get(), buffer_.data(), used_);
  used_ = 0;
  return !failed_;
}

bool BufferedFile::close() {
  if (!fd_.valid()) return false;
  const bool flushed = access_ != Access::write || flush();
  // The descriptor is closed even when the flush failed.
  const bool closed = fd_.close();
  if (!replacement_.started()) return flushed && closed;
  if (flushed && closed) return replacement_.commit();
  replacement_.abandon();
  return false;
}

}  // namespace platform::layer
