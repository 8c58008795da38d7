// StoreDirectory: the directory that holds a render's raster and size files. By default a fresh
// private directory (mode 0700) that is removed with everything in it at the end, so a render
// never touches the user's real stored image (and on SIGINT, SIGTERM, SIGHUP or SIGPIPE too:
// tools/common/signal_cleanup.h; one left by a render killed with SIGKILL is removed by the next
// render that makes one); with --store, the user's directory, made when
// missing and left as the render leaves it.
//
// The component takes its directory from the system's temporary path when it is made, so
// TempDirScope points that path ($TMPDIR on our Linux layer) at the store for as long as
// components are being made.
#pragma once

#include <optional>
#include <string>

#include "tools/common/signal_cleanup.h"

namespace tools::twirlix {

class StoreDirectory {
 public:
  // Throws ToolError when the directory cannot be made, its path is longer than the component's
  // temporary directory field holds, it has a backslash (the component's separator) in it, or
  // another user could replace what is kept in it (its owner, or anyone when it is writable by
  // all without the sticky bit; for make_private, this of TMPDIR).
  static StoreDirectory make_private();
  static StoreDirectory use(const std::string& path);

  ~StoreDirectory();
  StoreDirectory(StoreDirectory&& other) noexcept;
  StoreDirectory& operator=(StoreDirectory&&) = delete;
  StoreDirectory(const StoreDirectory&) = delete;

  // Absolute, ending in "/": what the component will hold as its temporary directory.
  const std::string& temp_dir() const { return temp_dir_; }

 private:
  StoreDirectory(std::string temp_dir, bool remove_at_end)
      : temp_dir_(std::move(temp_dir)), remove_at_end_(remove_at_end) {}

  std::string temp_dir_;
  bool remove_at_end_;
  tools::common::SignalCleanup
      on_signal_;     // released after the destructor has removed the directory
  int lock_fd_ = -1;  // a private store is held while it lives (platform/stale_files.h)
};

class TempDirScope {
 public:
  explicit TempDirScope(const std::string& temp_dir);
  ~TempDirScope();
  TempDirScope(const TempDirScope&) = delete;
  TempDirScope& operator=(const TempDirScope&) = delete;

 private:
  std::optional<std::string> previous_;
};

// Throws ToolError unless both files of the pair can be opened under `temp_dir` with these
// names: each staying inside the store, and the joined path within OpenFile's 127 characters.
void check_store_paths(const std::string& temp_dir, const std::string& raster_name,
                       const std::string& size_name);

}  // namespace tools::twirlix
