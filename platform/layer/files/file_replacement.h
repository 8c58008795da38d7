// FileReplacement: a file written under a private temporary name beside its target and renamed
// over the target only when every byte of it was written, so that the target is replaced whole or
// not at all. A reader that opens the target sees the old file or the new one, never a mix, and
// a write that fails or never finishes leaves the old file as it was. The rename is refused when
// the target has become something the layer will not replace (see replaceable_target). The
// temporary file is held with a lock until it is renamed or removed, and a replacement removes
// the temporary files beside its target that no writer holds (platform/stale_files.h).
#pragma once

#include <memory>
#include <string>

#include "platform/files/replacement_base.h"
#include "platform/layer/files/pair_staging.h"
#include "platform/layer/files/unique_fd.h"

namespace platform::layer {

// Whether `path` may be written over: nothing is there, or the effective user's own regular file
// with one link. Never true for a symbolic link, a directory, a device or a FIFO, a file another
// user owns, or one that another name shares. errno tells why not.
bool replaceable_target(const std::string& path);

class FileReplacement : public files::ReplacementBase<std::string, UniqueFd> {
 public:
  FileReplacement() = default;
  // Makes the temporary file (mode 0600) in the target's directory; not started (no fd) when the
  // target may not be replaced or the file cannot be made.
  static FileReplacement start(const std::string& target);
  // The same as a staged file of a change of the stored pair: commit() completes it for the
  // change, which puts it in place with the rest (platform/stored_pair.h).
  static FileReplacement stage(const std::string& target, std::shared_ptr<PairStaging> staging);

  FileReplacement(FileReplacement&& other) noexcept = default;
  FileReplacement& operator=(FileReplacement&& other) noexcept;
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  ~FileReplacement() { abandon(); }  // an unfinished replacement leaves the target alone

  // Renames the temporary file over the target; true when the target is now the new file. A
  // staged file is handed to its change instead.
  bool commit();
  // Removes the temporary file; the target keeps what it held.
  void abandon();
  // Whether this is a staged file of a change of the stored pair, which syncs it.
  bool staged() const { return staging_ != nullptr; }

 private:
  UniqueFd lock_;  // holds the writer's lock on the temporary file (platform/stale_files.h)
  std::shared_ptr<PairStaging> staging_;
};

}  // namespace platform::layer
