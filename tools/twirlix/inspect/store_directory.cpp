#include "tools/twirlix/inspect/store_directory.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "effect/store/file_path.h"
#include "host/text/cp1251.h"
#include "tools/common/tool_error.h"

namespace tools::twirlix {
namespace {

namespace fs = std::filesystem;

// The component reads the temporary path into a 100-byte buffer that it declares 99 long, so the
// path, its trailing separator included, can have at most 98 characters.
constexpr std::size_t kLongestTempDir = 98;

std::string checked_temp_dir(const fs::path& directory) {
  std::string temp_dir = directory.string();
  if (temp_dir.empty() || temp_dir.back() != '/') temp_dir += '/';
  if (temp_dir.size() > kLongestTempDir) {
    throw tools::common::failure("the store directory '" + directory.string() + "' has a path of " +
                                 std::to_string(temp_dir.size()) +
                                 " characters; the component holds at most " +
                                 std::to_string(kLongestTempDir) + " (its trailing '/' included)");
  }
  return temp_dir;
}

// The component joins its file names to the directory with a backslash and the layer reads every
// backslash as a separator, so a directory whose path holds one is not the directory the
// component would use: "/tmp/a\\b/" would send it to "/tmp/a/b/".
bool has_backslash(const std::string& path) {
  return path.find('\\') != std::string::npos;
}

fs::path base_for_private_store() {
  const char* tmpdir = std::getenv("TMPDIR");
  if (tmpdir == nullptr || tmpdir[0] != '/') return "/tmp";
  if (has_backslash(tmpdir)) {
    throw tools::common::failure(
        "TMPDIR '" + std::string(tmpdir) +
        "' has a backslash in its path, which the component reads as a "
        "separator: it would store into another directory; set TMPDIR to a "
        "path without one");
  }
  return tmpdir;
}

}  // namespace

StoreDirectory StoreDirectory::make_private() {
  std::string pattern = (base_for_private_store() / "twirlix-store-XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  const tools::common::SignalsHeld
      held;  // until the directory is registered for removal on a signal
  if (mkdtemp(buffer.data()) == nullptr) {  // mode 0700
    throw tools::common::failure("cannot make a private store directory from '" + pattern +
                                 "': " + std::strerror(errno));
  }
  const fs::path made(buffer.data());
  tools::common::SignalCleanup on_signal = tools::common::SignalCleanup::directory(made.string());
  try {
    StoreDirectory store(checked_temp_dir(made), true);
    store.on_signal_ = std::move(on_signal);
    return store;
  } catch (...) {
    std::error_code ignored;
    fs::remove(made, ignored);
    throw;
  }
}

StoreDirectory StoreDirectory::use(const std::string& path) {
  std::error_code error;
  const fs::path directory = fs::absolute(path, error).lexically_normal();
  if (error)
    throw tools::common::failure("cannot use the store directory '" + path +
                                 "': " + error.message());
  if (has_backslash(directory.string())) {
    throw tools::common::usage_error(
        "the store directory '" + directory.string() +
        "' has a backslash in its path, which the component reads as a "
        "separator: it would store into another directory");
  }
  std::string temp_dir = checked_temp_dir(directory);
  if (!fs::is_directory(directory, error)) {
    fs::create_directories(directory, error);
    if (error) {
      throw tools::common::failure("cannot make the store directory '" + path +
                                   "': " + error.message());
    }
    ::chmod(directory.c_str(), 0700);  // it will hold a picture of the screen
  }
  return StoreDirectory(std::move(temp_dir), false);
}

StoreDirectory::StoreDirectory(StoreDirectory&& other) noexcept
    : temp_dir_(std::move(other.temp_dir_)),
      remove_at_end_(other.remove_at_end_),
      on_signal_(std::move(other.on_signal_)) {
  other.remove_at_end_ = false;
}

StoreDirectory::~StoreDirectory() {
  if (!remove_at_end_) return;
  std::error_code ignored;
  fs::remove_all(temp_dir_, ignored);
}

TempDirScope::TempDirScope(const std::string& temp_dir) {
  if (const char* previous = std::getenv("TMPDIR")) previous_ = previous;
  ::setenv("TMPDIR", temp_dir.c_str(), 1);
}

TempDirScope::~TempDirScope() {
  if (previous_) {
    ::setenv("TMPDIR", previous_->c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
}

void check_store_paths(const std::string& temp_dir, const std::string& raster_name,
                       const std::string& size_name) {
  for (const std::string* name : {&raster_name, &size_name}) {
    if (!effect::store::stays_in_store(*name)) {
      throw tools::common::failure(
          "the stored file '" + host::cp1251_to_utf8(*name) +
          "' does not stay inside the store: a leading separator, a drive or a '..' "
          "would reach out of it, so the component stores and reads nothing");
    }
    if (!effect::store::pair_file_path(temp_dir, *name)) {
      throw tools::common::failure(
          "the stored file '" + host::cp1251_to_utf8(*name) + "' in '" + temp_dir +
          "' has a path longer than the " + std::to_string(effect::store::longest_pair_file_path) +
          " characters the component can open; choose a shorter --store or name");
    }
  }
}

}  // namespace tools::twirlix
