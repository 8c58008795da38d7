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

  // Waits for the lock up to lock_wait_ms; false when it is not had by then.
  bool lock(Lock kind);
  void unlock();

  // With the lock held alone: finishes or rolls back a change that was cut off, and clears the
  // directory of what it left. False when a journal's files could not be put in place.
  bool recover();
  bool has_journal() const;

  // With the lock held alone: puts every staged file in place, or none (the old files back).
  bool put_in_place(const std::vector<StagedFile>& files);
  // Removes what a change left in the directory: staged and old files, an unfinished journal.
  void clear();

  static constexpr DWORD lock_wait_ms = 10000;

 private:
  StoreDirectory() = default;
  bool write_journal(const std::vector<StagedFile>& files);
  std::wstring file(const std::wstring& name) const { return path_ + L"\\" + name; }
  std::wstring old_file(std::size_t index) const { return file(L"old-" + std::to_wstring(index)); }

  std::wstring store_;
  std::wstring path_;
  UniqueHandle lock_file_;
  std::optional<UserSecurity> user_;
  bool locked_ = false;
};

}  // namespace platform::windows
