// StoreLock: the lock of one store of the stored pair, an flock on a file of its own in the
// store (pair_lock_name), shared while a pair is read and exclusive while one is put in place.
//
// The file exists only while someone holds the lock: the last exclusive holder removes it, so a
// store at rest holds nothing but its pair. A lock taken on a file that was removed or replaced
// before the lock came is no lock of the store's, so the file is opened and locked again until
// the lock is on the file that is there.
//
// No wait lasts longer than longest_wait: a holder that was stopped (a debugger, SIGSTOP, a
// suspended laptop) or hangs must not stop every other program's effects for as long. An honest
// holder keeps the lock for a few renames and syncs, far below it. A lock file that is not one
// (a link, a FIFO, a directory, a file the owner cannot open) is repaired when it is the user's
// own; another user's is left as it is and the store cannot be locked.
#pragma once

#include <chrono>
#include <string>

#include "platform/layer/files/store_root.h"
#include "platform/layer/files/unique_fd.h"

namespace platform::layer {

class StoreLock {
 public:
  enum class Kind { shared, exclusive };
  enum class Outcome {
    held,
    busy,       // another holder kept it past longest_wait
    read_only,  // the lock file cannot be made: the store cannot be written
    unusable,   // what holds the lock's name is not ours to use or repair
  };

  // The same on Linux and on Windows (platform/windows/files/store_directory.h).
  static constexpr std::chrono::milliseconds longest_wait{2000};

  StoreLock() = default;
  static StoreLock take(const StoreRoot& root, Kind kind);

  bool held() const { return fd_.valid(); }
  Kind kind() const { return kind_; }
  Outcome outcome() const { return outcome_; }
  // Why the lock is not held, as one English sentence; empty when it is.
  const std::string& why() const { return why_; }

  // Releases the lock; when it was exclusive, or when it can be made so without waiting, the lock
  // file is removed first.
  void release();

 private:
  UniqueFd dir_;
  UniqueFd fd_;
  Kind kind_ = Kind::shared;
  Outcome outcome_ = Outcome::unusable;
  std::string why_;
};

}  // namespace platform::layer
