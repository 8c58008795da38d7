// ReplacingFile: how the tools write an output file without ever losing or removing what they did
// not make. Everything is written to a private temporary file beside the target (same directory,
// so the same file system), and only commit() puts it in the target's place, by one rename: a
// reader sees the old file or the new one, never a mix, and a write that fails or is interrupted
// leaves the old file as it was. An uncommitted temporary file is removed (it is ours), on a
// signal too (see signal_cleanup.h); the target never is.
//
// What the target may be:
//   - nothing yet: the new file gets mode 0666 less the umask, as any new output does;
//   - a regular file: it is replaced, and the new file takes its permission bits (its other names,
//     if it has hard links, keep the old contents);
//   - a symbolic link to a regular file: that file is replaced and the link stays a link;
//   - anything else (a directory, a device such as /dev/full, a FIFO, a socket, a link to nothing
//     or to one of these) is refused before anything is written, and left alone.
//
// The temporary file is held with a lock while it is written, and a writer removes the
// temporary files beside its target that no one holds: those of writers killed before they were
// done (platform/stale_files.h).
//
// commit() flushes the file to disk before the rename when it replaces one, so that a crash just
// after cannot leave an empty file where the old one was; a new file is not synced.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <string>

#include "tools/common/signal_cleanup.h"

namespace tools::common {

class ReplacingFile {
 public:
  // Throws ToolError ("cannot write 'target': why") when the target is refused or no temporary
  // file can be made beside it.
  explicit ReplacingFile(std::string target);
  ~ReplacingFile();  // removes the temporary file unless committed
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  const std::string& target() const { return target_; }

  // The temporary file, open for writing. A library that closes what it is given (giflib) takes
  // a dup() of it; the descriptor itself stays this object's.
  int descriptor() const { return fd_; }
  // A stdio stream over the same file, made on first use and flushed by commit().
  std::FILE* stream();
  // Writes all of `bytes`; throws ToolError on failure.
  void write(const void* bytes, std::size_t size);

  // Puts the written file in the target's place; throws ToolError (the target untouched) when
  // anything written so far, the flush or the rename failed.
  void commit();

  // The error ReplacingFile throws, for a writer that finds its own fault ("cannot write 'x': ").
  [[noreturn]] void fail(const std::string& why) const;

 private:
  void make_temporary(mode_t mode);
  void close_all();

  std::string target_;    // as the user named it, for messages
  std::string replaced_;  // the file the rename replaces: the target, or where its link points
  std::string temporary_;
  bool replaces_existing_ = false;
  int fd_ = -1;
  int lock_fd_ = -1;  // holds the writer's lock on the temporary file (platform/stale_files.h)
  std::FILE* stream_ = nullptr;
  bool committed_ = false;
  SignalCleanup cleanup_;
};

}  // namespace tools::common
