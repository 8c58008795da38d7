// PairStaging: the files a change of the stored pair has made so far (platform/stored_pair.h).
// While a PairChange lives, OpenFile(OF_CREATE) on this thread for a path inside its store writes
// a staged file, which CloseHandle completes but does not put in place; the change puts them all
// in place at once, or none. The store's own files carry names that begin with
// reserved_pair_prefix, which OpenFile refuses in every mode, so no pair file can be one of them.
//
// Staging needs no lock of the store: each staged file has a name of its own and is held by its
// writer with an flock from the moment it is made (platform/stale_files.h), so whoever clears the
// store of what dead writers left passes it by. Only putting the files in place takes the
// store's lock, so a slow capture between the creation and the commit holds no one up.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/layer/files/store_root.h"
#include "platform/layer/files/unique_fd.h"

namespace platform::layer {

inline constexpr std::string_view reserved_pair_prefix = ".twirlix-pair.";
inline constexpr std::string_view pair_lock_name = ".twirlix-pair.lock";
inline constexpr std::string_view pair_journal_name = ".twirlix-pair.journal";
// Staged files and the journal being written ("-" and six characters of mkstemp's).
inline constexpr std::string_view pair_stage_prefix = ".twirlix-pair.stage-";
inline constexpr std::size_t pair_stage_letters = 6;
// The old files, kept under a second name until a change is whole.
inline constexpr std::string_view pair_backup_prefix = ".twirlix-pair.old-";
// A record of a change that could not be trusted, renamed aside (never followed) with a number.
inline constexpr std::string_view pair_set_aside_prefix = ".twirlix-pair.set-aside-";

// Whether the last part of `native_path` is one of the store's own names.
bool is_reserved_pair_name(std::string_view native_path);

struct StagedFile {
  std::string stage;   // the staged file's full path
  std::string target;  // where it goes
};

class PairStaging {
 public:
  // `store` is a native directory path ending in "/"; empty names no store.
  explicit PairStaging(std::string store);
  PairStaging(const PairStaging&) = delete;
  PairStaging& operator=(const PairStaging&) = delete;

  const std::string& store() const { return store_; }
  const StoreRoot& root() const { return root_; }
  // Whether `native_path` names a file inside the store (no ".." part on the way).
  bool holds(const std::string& native_path) const;
  // Whether the directory that would hold `native_path` is a real directory inside the store,
  // reached through no link (errno says why not).
  bool reachable(const std::string& native_path) const;

  // A new private (0600) staged file in the store's directory, held as its writer's until the
  // change ends; its path in `path`. Invalid when the file cannot be made (errno says why).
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
  // Puts every completed staged file's data on the disk (before the record of the change goes).
  bool sync_files() const;

 private:
  std::string store_;
  StoreRoot root_;
  int open_ = 0;
  bool failed_ = false;
  std::vector<StagedFile> files_;
  std::vector<UniqueFd> held_;  // the writer's flock on each staged file
};

// The staging of the change that is active on this thread, or null.
std::shared_ptr<PairStaging> active_pair_staging();
void set_active_pair_staging(std::shared_ptr<PairStaging> staging);

}  // namespace platform::layer
