// BufferedFile: an open file with a buffer in user space, for reading or for writing, so that many
// small reads or writes cost few system calls. Once a write fails the file stays failed: later
// writes and the final close report failure, so no lost byte goes unnoticed. A file that replaces
// another (FileReplacement) takes the target's place at close only when nothing failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/layer/files/file_replacement.h"
#include "platform/layer/files/unique_fd.h"

namespace platform::layer {

class BufferedFile {
 public:
  enum class Access { read, write };

  BufferedFile(UniqueFd fd, Access access);
  // Writes the replacement's temporary file.
  explicit BufferedFile(FileReplacement replacement);
  BufferedFile(BufferedFile&&) = default;
  BufferedFile& operator=(BufferedFile&&) = default;
  // A file never closed is flushed as well as it can be; a replacement never closed is abandoned,
  // as an interrupted write must leave the old file.
  ~BufferedFile();

  // Up to `bytes` bytes; fewer only at the end of the file. False on an error or a file not
  // opened for reading; `done` tells how many bytes reached `buffer`.
  bool read(void* buffer, std::size_t bytes, std::size_t& done);
  // All bytes or failure.
  bool write(const void* buffer, std::size_t bytes);
  // Flushes and closes; true only when every byte written reached the file (and, for a
  // replacement, the file took the target's place).
  bool close();

  static constexpr std::size_t buffer_size = 64 * 1024;

 private:
  bool flush();
  bool fill();

  UniqueFd fd_;
  Access access_;
  FileReplacement replacement_;
  bool failed_ = false;
  std::vector<std::uint8_t> buffer_;
  std::size_t used_ = 0;  // bytes in the buffer: waiting to be written, or read ahead
  std::size_t next_ = 0;  // reading: the first byte not yet handed out
};

}  // namespace platform::layer
