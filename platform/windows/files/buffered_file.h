// BufferedFile: an open file with a buffer in user space (platform/files/file_buffer.h), so that
// the component's one WriteFile or ReadFile per field costs no system call per field. A file that
// replaces another (FileReplacement) takes the target's place at close only when nothing failed;
// inside a change of the stored pair it is staged instead, for the change to put in place with the
// other file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/files/file_buffer.h"
#include "platform/windows/files/file_replacement.h"
#include "platform/windows/files/pair_staging.h"
#include "platform/windows/files/unique_handle.h"

namespace platform::windows {

// A handle's raw calls, which the buffer makes, each at most a DWORD's bytes long.
class RawHandle {
 public:
  explicit RawHandle(UniqueHandle file) : file_(std::move(file)) {}
  HANDLE get() const { return file_.get(); }
  bool valid() const { return file_.valid(); }
  bool close() { return file_.close(); }
  bool read_some(std::uint8_t* bytes, std::size_t count, std::size_t& got);
  bool write_all(const std::uint8_t* bytes, std::size_t count);

 private:
  UniqueHandle file_;
};

class BufferedFile {
 public:
  using Access = files::Access;
  BufferedFile(UniqueHandle file, Access access);
  // Writes the replacement's temporary file; with a change of the stored pair, the finished file
  // is staged for it rather than put in place.
  BufferedFile(FileReplacement replacement, std::shared_ptr<PairStaging> staging);
  BufferedFile(BufferedFile&&) = default;
  BufferedFile& operator=(BufferedFile&&) = default;
  // A file never closed is flushed as well as it can be; a replacement never closed is abandoned,
  // as an interrupted write must leave the old file.
  ~BufferedFile();

  HANDLE handle() const { return buffer_.file().get(); }

  bool read(void* buffer, std::size_t bytes, std::size_t& done) {
    return buffer_.read(buffer, bytes, done);
  }
  bool write(const void* buffer, std::size_t bytes) { return buffer_.write(buffer, bytes); }
  FileWriteRoom& write_room() { return buffer_.room(); }
  // Flushes and closes; true only when every byte written reached the file (and, for a
  // replacement, the file took the target's place or was staged).
  bool close();

  static constexpr std::size_t buffer_size = files::FileBuffer<RawHandle>::buffer_size;

 private:
  bool finish_replacement();

  files::FileBuffer<RawHandle> buffer_;
  FileReplacement replacement_;
  std::shared_ptr<PairStaging> staging_;
};

}  // namespace platform::windows
