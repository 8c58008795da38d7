// BufferedFile: an open file with a buffer in user space, for reading or for writing, so that the
// component's one WriteFile or ReadFile per field costs no system call per field. Once a write
// fails the file stays failed: later writes and the close report failure, so no lost byte goes
// unnoticed. A file that replaces another (FileReplacement) takes the target's place at close only
// when nothing failed; inside a change of the stored pair it is staged instead, for the change to
// put in place with the other file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/windows/files/file_replacement.h"
#include "platform/windows/files/pair_staging.h"
#include "platform/windows/files/unique_handle.h"

namespace platform::windows {

class BufferedFile {
 public:
  enum class Access { read, write };
  BufferedFile(UniqueHandle file, Access access);
  // Writes the replacement's temporary file; with a change of the stored pair, the finished file
  // is staged for it rather than put in place.
  BufferedFile(FileReplacement replacement, std::shared_ptr<PairStaging> staging);
  BufferedFile(BufferedFile&&) = default;
  BufferedFile& operator=(BufferedFile&&) = default;
  // A file never closed is flushed as well as it can be; a replacement never closed is abandoned,
  // as an interrupted write must leave the old file.
  ~BufferedFile();

  HANDLE handle() const { return file_.get(); }

  // Up to `bytes` bytes; fewer only at the end of the file. False on an error or a file not
  // opened for reading; `done` tells how many bytes reached `buffer`.
  bool read(void* buffer, std::size_t bytes, std::size_t& done);
  // All bytes or failure.
  bool write(const void* buffer, std::size_t bytes);
  // Flushes and closes; true only when every byte written reached the file (and, for a
  // replacement, the file took the target's place or was staged).
  bool close();

  static constexpr std::size_t buffer_size = 64 * 1024;

 private:
  bool flush();
  bool fill();
  bool finish_replacement();

  UniqueHandle file_;
  Access access_;
  FileReplacement replacement_;
  std::shared_ptr<PairStaging> staging_;
  bool failed_ = false;
  std::vector<std::uint8_t> buffer_;
  std::size_t used_ = 0;  // bytes in the buffer: waiting to be written, or read ahead
  std::size_t next_ = 0;  // reading: the first byte not yet handed out
};

}  // namespace platform::windows
