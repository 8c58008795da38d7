// BufferedFile: an open file with a buffer in user space (platform/files/file_buffer.h), for
// reading or for writing. A file that replaces another (FileReplacement) takes the target's place
// at close only when nothing failed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/files/file_buffer.h"
#include "platform/layer/files/file_replacement.h"
#include "platform/layer/files/unique_fd.h"

namespace platform::layer {

// A descriptor's raw calls, which the buffer makes: a signal never cuts them short.
class RawFd {
 public:
  // `synced_later`: the file will be synced before it is put in place (a staged file of the
  // stored pair), so its writing-back to the disk is started while it is written.
  explicit RawFd(UniqueFd fd, bool synced_later = false)
      : fd_(std::move(fd)), synced_later_(synced_later) {}
  bool valid() const { return fd_.valid(); }
  bool close() { return fd_.close(); }
  bool read_some(std::uint8_t* bytes, std::size_t count, std::size_t& got);
  bool write_all(const std::uint8_t* bytes, std::size_t count);

 private:
  void start_writeback();

  UniqueFd fd_;
  bool synced_later_ = false;
  std::uint64_t written_ = 0;       // bytes written so far
  std::uint64_t written_back_ = 0;  // of those, the ones whose writing-back was started
};

class BufferedFile {
 public:
  using Access = files::Access;

  BufferedFile(UniqueFd fd, Access access);
  // Writes the replacement's temporary file.
  explicit BufferedFile(FileReplacement replacement);
  BufferedFile(BufferedFile&&) = default;
  BufferedFile& operator=(BufferedFile&&) = default;
  // A file never closed is flushed as well as it can be; a replacement never closed is abandoned,
  // as an interrupted write must leave the old file.
  ~BufferedFile();

  bool read(void* buffer, std::size_t bytes, std::size_t& done) {
    return buffer_.read(buffer, bytes, done);
  }
  bool write(const void* buffer, std::size_t bytes) { return buffer_.write(buffer, bytes); }
  FileWriteRoom& write_room() { return buffer_.room(); }
  // Flushes and closes; true only when every byte written reached the file (and, for a
  // replacement, the file took the target's place).
  bool close();

  static constexpr std::size_t buffer_size = files::FileBuffer<RawFd>::buffer_size;

 private:
  files::FileBuffer<RawFd> buffer_;
  FileReplacement replacement_;
};

}  // namespace platform::layer
