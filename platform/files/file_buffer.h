// FileBuffer: the buffer in user space that both file layers (platform/layer/files/ over POSIX,
// platform/windows/files/ over Win32) put between the component's one call per field and the
// system, so that many small reads or writes cost few system calls. It owns the open file and
// reaches the system only through the file's raw calls:
//   bool valid() const;  bool close();
//   bool read_some(std::uint8_t* bytes, std::size_t count, std::size_t& got);  // got 0 at the end
//   bool write_all(const std::uint8_t* bytes, std::size_t count);
// Once a write fails the buffer stays failed: later writes and the close report failure, so no
// lost byte goes unnoticed.
//
// While writing, the free part of the buffer is its room (platform/win32.h): a write that fits
// is a copy to room().next, which the file calls make without leaving their caller.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/win32.h"

namespace platform::files {

enum class Access { read, write };

template <class RawFile>
class FileBuffer {
 public:
  static constexpr std::size_t buffer_size = 64 * 1024;

  // Not zeroed: every byte is written before it is read or sent.
  FileBuffer(RawFile file, Access access)
      : file_(std::move(file)), access_(access), buffer_(new std::uint8_t[buffer_size]) {
    if (access_ == Access::write && file_.valid()) room_ = {buffer_.get(), end_of_buffer()};
  }
  FileBuffer(FileBuffer&& other) noexcept
      : file_(std::move(other.file_)),
        access_(other.access_),
        failed_(other.failed_),
        buffer_(std::move(other.buffer_)),
        room_(std::exchange(other.room_, FileWriteRoom{})),
        used_(other.used_),
        next_(other.next_) {}
  FileBuffer& operator=(FileBuffer&& other) noexcept {
    if (this != &other) {
      file_ = std::move(other.file_);
      access_ = other.access_;
      failed_ = other.failed_;
      buffer_ = std::move(other.buffer_);
      room_ = std::exchange(other.room_, FileWriteRoom{});
      used_ = other.used_;
      next_ = other.next_;
    }
    return *this;
  }
  FileBuffer(const FileBuffer&) = delete;
  FileBuffer& operator=(const FileBuffer&) = delete;

  bool valid() const { return file_.valid(); }
  const RawFile& file() const { return file_; }
  bool writing() const { return access_ == Access::write; }
  FileWriteRoom& room() { return room_; }

  // Up to `bytes` bytes; fewer only at the end of the file. False on an error or a file not
  // opened for reading; `done` tells how many bytes reached `buffer`.
  bool read(void* buffer, std::size_t bytes, std::size_t& done) {
    done = 0;
    if (access_ != Access::read || !file_.valid()) return false;
    auto* out = static_cast<std::uint8_t*>(buffer);
    while (done < bytes) {
      if (next_ == used_) {
        if (bytes - done >= buffer_size) {  // a large read needs no detour through the buffer
          std::size_t got = 0;
          if (!file_.read_some(out + done, bytes - done, got)) return false;
          if (got == 0) return true;
          done += got;
          continue;
        }
        if (!fill()) return false;
        if (used_ == 0) return true;  // end of the file
      }
      const std::size_t take = std::min(bytes - done, used_ - next_);
      std::memcpy(out + done, buffer_.get() + next_, take);
      next_ += take;
      done += take;
    }
    return true;
  }

  // All bytes or failure.
  bool write(const void* buffer, std::size_t bytes) {
    if (bytes < static_cast<std::size_t>(room_.end - room_.next)) {
      std::memcpy(room_.next, buffer, bytes);
      room_.next += bytes;
      return true;
    }
    return write_through(static_cast<const std::uint8_t*>(buffer), bytes);
  }

  // Sends what waits and closes the file; true only when every byte written reached the file.
  bool close() {
    if (!file_.valid()) return false;
    const bool flushed = access_ != Access::write || flush();
    room_ = {};
    const bool closed = file_.close();
    return flushed && closed;
  }

 private:
  std::uint8_t* end_of_buffer() const { return buffer_.get() + buffer_size; }
  std::size_t waiting() const {
    return room_.next == nullptr ? 0 : static_cast<std::size_t>(room_.next - buffer_.get());
  }

  // What does not fit the room: the buffer goes out first, and a write as large as the buffer
  // goes straight to the file.
  bool write_through(const std::uint8_t* in, std::size_t bytes) {
    if (access_ != Access::write || !file_.valid() || failed_) return false;
    if (bytes == 0) return true;
    if (waiting() + bytes > buffer_size && !flush()) return false;
    if (bytes >= buffer_size) {
      fail_unless(file_.write_all(in, bytes));
      return !failed_;
    }
    std::memcpy(room_.next, in, bytes);
    room_.next += bytes;
    return true;
  }

  bool flush() {
    if (failed_) return false;
    fail_unless(file_.write_all(buffer_.get(), waiting()));
    return !failed_;
  }

  // After a failure the room is gone, so every later write comes to write_through and fails.
  void fail_unless(bool ok) {
    failed_ = !ok;
    room_ = failed_ ? FileWriteRoom{} : FileWriteRoom{buffer_.get(), end_of_buffer()};
  }

  bool fill() {
    next_ = used_ = 0;
    return file_.read_some(buffer_.get(), buffer_size, used_);
  }

  RawFile file_;
  Access access_;
  bool failed_ = false;
  std::unique_ptr<std::uint8_t[]> buffer_;
  FileWriteRoom room_;    // writing: the free part of the buffer; empty otherwise
  std::size_t used_ = 0;  // reading: bytes read ahead into the buffer
  std::size_t next_ = 0;  // reading: the first byte not yet handed out
};

}  // namespace platform::files
