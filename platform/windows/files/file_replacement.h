// FileReplacement: a file written under a private temporary name beside its target and put in the
// target's place only when every byte of it was written, so that the target is replaced whole or
// not at all: a reader sees the old file or the new one, and a write that fails or never finishes
// (a killed process) leaves the old file as it was, and at most a temporary file beside it.
//
// The rename is MoveFileExW. A target that a reader holds open cannot be renamed over (Wine
// refuses it whatever the reader's sharing; Windows, unless the file system gives POSIX
// semantics): then ReplaceFileW, which needs the reader to share deleting (every reader of ours
// does), puts the file in place, and the file is made private again, since ReplaceFileW keeps the
// old file's security.
#pragma once

#include <optional>
#include <string>

#include "platform/files/replacement_base.h"
#include "platform/windows/files/unique_handle.h"
#include "platform/windows/files/user_security.h"

namespace platform::windows {

class FileReplacement : public files::ReplacementBase<std::wstring, UniqueHandle> {
 public:
  FileReplacement() = default;
  // Makes the temporary file, private to the user, in the target's directory; not started when
  // the target may not be replaced (replaceable_target) or the file cannot be made.
  static FileReplacement start(const std::wstring& target, UserSecurity user);
  // The same with the temporary file at `temp`, a fresh name in a directory of the user's own on
  // the target's volume (a change of the stored pair keeps its files there).
  static FileReplacement start_at(const std::wstring& target, std::wstring temp, UserSecurity user);

  FileReplacement(FileReplacement&& other) noexcept = default;
  FileReplacement& operator=(FileReplacement&& other) noexcept;
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  ~FileReplacement() { abandon(); }  // an unfinished replacement leaves the target alone

  // Puts the temporary file (closed by then) in the target's place; true when the target is now
  // the new file.
  bool commit();
  // Removes the temporary file; the target keeps what it held.
  void abandon();
  // Forgets the temporary file without removing it: someone else puts it in place.
  std::wstring release();

 private:
  std::optional<UserSecurity> user_;
};

// Puts `temp` in `target`'s place as commit() does; for a file staged earlier.
bool put_in_place(const std::wstring& temp, const std::wstring& target, UserSecurity& user);

}  // namespace platform::windows
