// PairStaging: what a change of the stored pair keeps of the files created inside it. While a
// change is open on a thread, a file that thread creates in the change's store is written under a
// name in the store's own directory (StoreDirectory::staged) and, at CloseHandle, only recorded
// here; the change puts every recorded file in place together. A file that failed or was never
// closed makes the whole change fail. Staging takes no lock: the store's lock is taken only to
// put the files in place, so a capture between the creation and the commit holds no one up.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/windows/files/unique_handle.h"

namespace platform::windows {

struct StagedFile {
  std::wstring staged;  // the finished file, under its private name
  std::wstring target;  // where it goes
};

class PairStaging {
 public:
  PairStaging(std::wstring store, std::wstring staging_dir)
      : store_(std::move(store)), staging_dir_(std::move(staging_dir)) {}

  // Whether a file created at `target` belongs to this change: the target lies in the store or
  // in a folder under it.
  bool covers(const std::wstring& target) const;
  // Where a file for `target` is written while the change lives, a name no other change of any
  // process has; nullopt when the change cannot take files (it is over, or has no directory).
  std::optional<std::wstring> begin_file();
  // The file is written and closed. Its name holds the writer's process id, so that no one
  // clearing the store of a dead writer's files removes it while that process lives.
  void finished(std::wstring staged, std::wstring target);
  // Whether every finished file is still there to be put in place.
  bool all_there() const;
  // Removes every finished staged file: the change was not made.
  void discard();
  void failed() {
    ++failed_;
    --open_;
  }
  // The change is over (committed or not): files still open are abandoned at their close.
  void end() { over_ = true; }
  bool over() const { return over_; }

  bool complete() const { return !over_ && open_ == 0 && failed_ == 0; }
  const std::vector<StagedFile>& files() const { return files_; }
  DWORD thread() const { return thread_; }

 private:
  std::wstring store_;
  std::wstring staging_dir_;
  bool over_ = false;
  int open_ = 0;
  int failed_ = 0;
  DWORD thread_ = ::GetCurrentThreadId();
  std::vector<StagedFile> files_;
};

// The directory a path lies in, full and without a trailing separator, for comparing stores;
// nullopt when the path cannot be made full.
std::optional<std::wstring> directory_of(const std::wstring& path);
std::optional<std::wstring> full_directory(const std::wstring& directory);
// Whether the staged file named `name` ("staged-<process id>-<n>") belongs to a process that is
// still running.
bool staged_by_a_live_process(const std::wstring& name);
bool same_path(const std::wstring& a, const std::wstring& b);

}  // namespace platform::windows
