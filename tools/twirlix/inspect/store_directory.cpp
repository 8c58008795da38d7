#include "tools/twirlix/inspect/store_directory.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "effect/store/file_path.h"
#include "host/text/cp1251.h"
#include "platform/stale_files.h"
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

// Why another user could replace or remove what the tool keeps in `directory`, if one could: it
// is another user's (root's aside, who can anyway), or anyone may write to it and its sticky bit
// does not keep them off each other's files. A picture of the screen is kept there. A directory
// the store itself lives in must be closed to others even with a sticky bit: anyone could plant
// a record of a change or a link there before the user's first run.
std::optional<std::string> open_to_others(const std::string& directory, bool sticky_is_enough) {
  struct stat info {};
  if (::stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
  if (info.st_uid != ::geteuid() && info.st_uid != 0)
    return "it belongs to another user (uid " + std::to_string(info.st_uid) +
           "), who could replace or remove what is kept in it";
  if ((info.st_mode & S_IWOTH) == 0) return std::nullopt;
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
  if ((info.st_mode & S_ISVTX) == 0)
    return "anyone may write to it (mode " + std::string(mode) +
           ", no sticky bit), so anyone could replace or remove what is kept in it";
  if (!sticky_is_enough)
    return "anyone may write to it (mode " + std::string(mode) +
           "), so anyone could plant a file or a link in the store before it is used; give a "
           "directory of your own";
  return std::nullopt;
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
  if (const std::optional<std::string> why = open_to_others(tmpdir, true))
    throw tools::common::failure("TMPDIR '" + std::string(tmpdir) +
                                 "' is refused for the private store: " + *why);
  return tmpdir;
}

constexpr char kPrivatePrefix[] = "twirlix-store-";
constexpr std::size_t kPrivateRandomLetters = 6;  // mkdtemp's

// A fresh private store under `base`, held by this process (platform/stale_files.h) through the
// descriptor returned with it.
std::pair<fs::path, int> make_held_private_directory(const fs::path& base) {
  const std::string pattern =
      (base / (kPrivatePrefix + std::string(kPrivateRandomLetters, 'X'))).string();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {  // mode 0700
      throw tools::common::failure("cannot make a private store directory from '" + pattern +
                                   "': " + std::strerror(errno));
    }
    const int fd = ::open(buffer.data(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0 && platform::hold_as_writer(fd, buffer.data())) return {buffer.data(), fd};
    // Another render's cleaning took it for an abandoned store first, and removes it.
    if (fd >= 0) ::close(fd);
  }
  throw tools::common::failure("cannot make a private store directory from '" + pattern +
                               "': every one made was taken away");
}

}  // namespace

StoreDirectory StoreDirectory::make_private() {
  const fs::path base = base_for_private_store();
  // Those of renders killed (SIGKILL) before they could remove their own.
  platform::remove_abandoned_directories(base.string(), kPrivatePrefix, kPrivateRandomLetters);
  const tools::common::SignalsHeld
      held;  // until the directory is registered for removal on a signal
  const auto [made, lock_fd] = make_held_private_directory(base);
  tools::common::SignalCleanup on_signal = tools::common::SignalCleanup::directory(made.string());
  try {
    StoreDirectory store(checked_temp_dir(made), true);
    store.on_signal_ = std::move(on_signal);
    store.lock_fd_ = lock_fd;
    return store;
  } catch (...) {
    std::error_code ignored;
    fs::remove(made, ignored);
    ::close(lock_fd);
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
  if (const std::optional<std::string> why = open_to_others(directory.string(), false))
    throw tools::common::failure("the store directory '" + path + "' is refused: " + *why);
  StoreDirectory store(std::move(temp_dir), false);
  // The store is kept, but not what a signal cuts off while the pair is being written.
  store.on_signal_ = tools::common::SignalCleanup::own_temporaries_in(directory.string());
  return store;
}

StoreDirectory::StoreDirectory(StoreDirectory&& other) noexcept
    : temp_dir_(std::move(other.temp_dir_)),
      remove_at_end_(other.remove_at_end_),
      on_signal_(std::move(other.on_signal_)),
      lock_fd_(std::exchange(other.lock_fd_, -1)) {
  other.remove_at_end_ = false;
}

StoreDirectory::~StoreDirectory() {
  if (remove_at_end_) {
    std::error_code ignored;
    fs::remove_all(temp_dir_, ignored);
  }
  if (lock_fd_ >= 0) ::close(lock_fd_);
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
