// StoreLock: the lock of one store of the stored pair, an flock on a file of its own in the
// store (pair_lock_name), shared while a pair is read and exclusive while one is changed.
//
// The file exists only while someone holds the lock: the last exclusive holder removes it, so a
// store at rest holds nothing but its pair. A lock taken on a file that was removed or replaced
// before the lock came is no lock of the store's, so the file is opened and locked again until
// the lock is on the file that is there.
#pragma once

#include <string>

#include "platform/layer/files/unique_fd.h"

namespace platform::layer {

class StoreLock {
 public:
  enum class Kind { shared, exclusive };

  StoreLock() = default;
  // Waits for the lock of `store` (a native directory path ending in "/"). Not held when the file
  // cannot be made or opened, is not the user's own regular file, or flock fails (errno says why).
  static StoreLock take(const std::string& store, Kind kind);

  bool held() const { return fd_.valid(); }
  Kind kind() const { return kind_; }

  // Releases the lock; when it was exclusive, or when it can be made so without waiting, the lock
  // file is removed first.
  void release();

 private:
  std::string path_;
  UniqueFd fd_;
  Kind kind_ = Kind::shared;
};

}  // namespace platform::layer
