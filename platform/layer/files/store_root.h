// StoreRoot: a store of the stored pair opened as a directory, and every name the store acts on
// (the pair's files, a record's entries, staged and old copies, a sub-folder of a name) resolved
// beneath it: no symbolic link is followed on the way and no ".." leaves it, whatever another
// program put in the directory. The Linux kernel does this itself with openat2(RESOLVE_BENEATH |
// RESOLVE_NO_SYMLINKS); where it lacks openat2 each part is opened on its own with O_NOFOLLOW.
// What is then done to a name is done through the descriptor of the directory that holds it
// (renameat, linkat, unlinkat), so a directory swapped for a link after it was resolved is not
// followed either.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/layer/files/unique_fd.h"

namespace platform::layer {

// A directory that holds a name, and the name's last part.
struct PlaceInStore {
  UniqueFd dir;
  std::string leaf;
  bool valid() const { return dir.valid() && !leaf.empty(); }
};

class StoreRoot {
 public:
  StoreRoot() = default;
  // `store` is a native directory path ending in "/"; the store itself is the one the caller
  // trusts (GetTempPathA's, or one a tool checked), so its own path may hold links.
  static StoreRoot open(const std::string& store);

  bool valid() const { return fd_.valid(); }
  int fd() const { return fd_.get(); }
  const std::string& path() const { return path_; }

  // The directory holding `relative` (a name inside the store, "/" between its parts), opened
  // beneath the store; invalid (errno says why) when a part is a link, "..", empty or no directory.
  PlaceInStore place_of(std::string_view relative) const;

  // `native_path` as a name inside the store, or empty when it is not one.
  std::string relative_name(std::string_view native_path) const;

 private:
  std::string path_;
  UniqueFd fd_;
};

// The store a reading of the pair (PairRead) is looking into on this thread, or null: the files
// it opens inside that store are opened beneath it, so that a sub-folder that is a link is not
// read through.
std::shared_ptr<const StoreRoot> active_read_root();
void set_active_read_root(std::shared_ptr<const StoreRoot> root);

// Opens `relative` beneath `dir` (an O_PATH-like directory descriptor), refusing every link and
// every "..": the last part with `flags`, which should hold O_NOFOLLOW's meaning already.
UniqueFd open_beneath(int dir, std::string_view relative, int flags);

}  // namespace platform::layer
