// PairStaging: the files a change of the stored pair has made so far (platform/stored_pair.h).
// While a PairChange lives, OpenFile(OF_CREATE) on this thread for a path inside its store writes
// a staged file, which CloseHandle completes but does not put in place; the change puts them all
// in place at once, or none. The store's own files carry names that begin with
// reserved_pair_prefix, which OpenFile refuses in every mode, so no pair file can be one of them.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/layer/files/unique_fd.h"

namespace platform::layer {

inline constexpr std::string_view reserved_pair_prefix = ".twirlix-pair.";
inline constexpr std::string_view pair_lock_name = ".twirlix-pair.lock";
inline constexpr std::string_view pair_journal_name = ".twirlix-pair.journal";
// Staged files and the journal being written ("-" and six characters of mkstemp's).
inline constexpr std::string_view pair_stage_prefix = ".twirlix-pair.stage-";
// The old files, kept under a second name until a change is whole.
inline constexpr std::string_view pair_backup_prefix = ".twirlix-pair.old-";

// Whether the last part of `native_path` is one of the store's own names.
bool is_reserved_pair_name(std::string_view native_path);

struct StagedFile {
  std::string stage;   // the staged file's full path
  std::string target;  // where it goes
};

class PairStaging {
 public:
  // `store` is a native directory path ending in "/"; empty names no store.
  PairStaging(std::string store, bool locked) : store_(std::move(store)), locked_(locked) {}

  const std::string& store() const { return store_; }
  bool locked() const { return locked_; }
  // Whether `native_path` names a file inside the store (no ".." part on the way).
  bool holds(const std::string& native_path) const;

  // A new private (0600) staged file in the store's directory; its path in `path`. Invalid when
  // the store is not locked or the file cannot be made (errno says why).
  UniqueFd make_stage(std::string& path);
  // CloseHandle completed the staged file for `target`.
  void completed(std::string stage, std::string target);
  // A staged file was given up: the change cannot be whole.
  void failed() {
    --open_;
    failed_ = true;
  }

  bool whole() const { return open_ == 0 && !failed_; }
  const std::vector<StagedFile>& files() const { return files_; }
  // Removes every staged file; nothing is left to put in place.
  void discard();

 private:
  std::string store_;
  bool locked_;
  int open_ = 0;
  bool failed_ = false;
  std::vector<StagedFile> files_;
};

// The staging of the change that is active on this thread, or null.
std::shared_ptr<PairStaging> active_pair_staging();
void set_active_pair_staging(std::shared_ptr<PairStaging> staging);

}  // namespace platform::layer
