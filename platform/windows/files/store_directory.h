// StoreDirectory: the stored pair's own directory inside a store, "<store>\.twirlix-pair", private
// to the user. It holds the lock that readers share and a writer holds alone (LockFileEx on the
// file "lock", released by the system when its process dies), the files a change writes before it
// puts them in place ("staged-<n>"), the old files that change moves aside ("old-<n>"), and, while
// a change is being put in place, its journal ("journal"), which appears whole by a rename once it
// lists every file. Every name is inside the directory, so none can be a pair file's.
//
// A change that was cut off is dealt with by the next one to take the lock alone: with a journal,
// it is finished (the journal's files put in place); without one, it never began to be put in
// place, and what it left in the directory is removed.
//
// Nothing outside the store is ever moved or removed: a name is acted on only when it is a plain
// name inside the store (or inside a real sub-folder of it) and, when it exists, the open file's
// final path (GetFinalPathNameByHandleW) is the one its name gives, so that no link is followed,
// a Unix one under Wine included (Wine's MoveFileExW moves what such a link leads to). A journal
// is followed only when it is the user's own file naming the store's own staged files and names
// inside the store; any other is set aside (renamed, never followed) and reported.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/windows/files/pair_staging.h"
#include "platform/windows/files/unique_handle.h"
#include "platform/windows/files/user_security.h"

namespace platform::windows {

class StoreDirectory {
 public:
  enum class Lock { shared, exclusive };

  // Makes the directory when missing and opens its lock file; nullopt when the store is no
  // directory of the user's own or the lock file cannot be had.
  static std::optional<StoreDirectory> open(const std::wstring& store, UserSecurity user);

  const std::wstring& store() const { return store_; }
  const std::wstring& path() const { return path_; }

  // Waits for the lock up to lock_wait_ms; false, said (platform/why_report.h), when it is not
  // had by then.
  bool lock(Lock kind);
  void unlock();

  // With the lock held alone: finishes or rolls back a change that was cut off (or sets aside a
  // journal that cannot be trusted), and clears the directory of what it left. False, said, when
  // a journal's files could not be put in place or the journal can be neither followed nor moved.
  bool recover();
  bool has_journal() const;
  // Whether a change left files in the directory (staged or old files, an unfinished journal).
  bool has_leftovers() const;

  // With the lock held alone: puts every staged file in place, or none (the old files back).
  bool put_in_place(const std::vector<StagedFile>& files);
  // Removes what a change left in the directory: staged and old files, an unfinished journal.
  void clear();

  // The same bound as the Linux layer's (platform/layer/files/store_lock.h): an honest holder
  // keeps the lock for a few renames, a stopped one must not stop every other program.
  static constexpr DWORD lock_wait_ms = 2000;

  // Whether `target` is a name inside the store reached through no link (its sub-folders real
  // directories inside it, the file itself, when there, the one its name gives).
  bool inside(const std::wstring& target) const;
  // Whether `staged` is one of the store's own staged files.
  bool own_staged(const std::wstring& staged) const;

 private:
  StoreDirectory() = default;
  bool write_journal(const std::vector<StagedFile>& files);
  // Whether the name in the store's own directory is a file there, not a link elsewhere.
  bool own_entry(const std::wstring& name) const;
  bool set_aside_journal(const std::wstring& fault);
  std::wstring file(const std::wstring& name) const { return path_ + L"\\" + name; }
  std::wstring old_file(std::size_t index) const { return file(L"old-" + std::to_wstring(index)); }

  std::wstring store_;
  std::wstring path_;
  std::wstring store_final_;  // the store's final path, which every name inside it begins with
  std::wstring path_final_;
  UniqueHandle lock_file_;
  std::optional<UserSecurity> user_;
  bool locked_ = false;
};

}  // namespace platform::windows
