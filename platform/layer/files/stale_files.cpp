/*
 * Clears away files and directories whose writers are gone, with an flock as the sign that a
 * writer still lives. A writer claims its entry through hold_as_writer and keeps that descriptor
 * open; the removal functions list a directory, pick entries by the form of their names, and
 * delete one only when its lock comes without waiting. Both sides compare device and inode after
 * locking, because a name can change hands between open and lock. An entry that fails a check is
 * passed over without a report.
 */
#include "platform/stale_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>

namespace platform {
namespace {

// A descriptor closed with its owner.
struct Descriptor {
  explicit Descriptor(int opened) : fd(opened) {}
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
  // A copy would close the same number twice, perhaps after it had been given to another file.
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int fd;
};

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// With prefix "tmp-" and suffix length 6, "tmp-a1B2c3" passes, "tmp-a1B2c" fails on length and
// "tmp-a1B2-3" on its dash.
bool made_by_a_writer(std::string_view name, const std::string& prefix, std::size_t suffix_length) {
  if (name.size() != prefix.size() + suffix_length || !name.starts_with(prefix)) return false;
  for (const char c : name.substr(prefix.size()))
    if (std::isalnum(static_cast<unsigned char>(c)) == 0) return false;
  return true;
}

// Removes the entry `name` of the directory when it is our own regular file and no writer
// holds it; the lock is taken on what was opened, and the name must still give that file.
void remove_if_stale(int dir_fd, const char* name) {
  struct stat entry {};
  if (::fstatat(dir_fd, name, &entry, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(entry.st_mode) ||
      entry.st_uid != ::geteuid())
    return;
  // O_NONBLOCK keeps the open from hanging should the name have become a FIFO since the check
  // above.
  const Descriptor file(
      ::openat(dir_fd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.fd < 0) return;
  struct stat opened {};
  if (::fstat(file.fd, &opened) == 0 && same_file(opened, entry) &&
      ::flock(file.fd, LOCK_EX | LOCK_NB) == 0 &&
      ::fstatat(dir_fd, name, &entry, AT_SYMLINK_NOFOLLOW) == 0 && same_file(opened, entry))
    ::unlinkat(dir_fd, name, 0);
}  // the lock goes with the descriptor

// The same for a directory (a private store): removed with everything in it.
void remove_directory_if_abandoned(int dir_fd, const std::string& parent, const char* name) {
  struct stat entry {};
  if (::fstatat(dir_fd, name, &entry, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(entry.st_mode) ||
      entry.st_uid != ::geteuid())
    return;
  const Descriptor held(::openat(dir_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (held.fd < 0) return;
  struct stat opened {};
  // The lock is on the directory itself, so locks held on files inside it do not keep it.
  if (::fstat(held.fd, &opened) == 0 && same_file(opened, entry) &&
      ::flock(held.fd, LOCK_EX | LOCK_NB) == 0 &&
      ::fstatat(dir_fd, name, &entry, AT_SYMLINK_NOFOLLOW) == 0 && same_file(opened, entry)) {
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(parent) / name, ignored);
  }
}

template <class Remove>
void for_each_writers_name(const std::string& directory, const std::string& prefix,
                           std::size_t suffix_length, Remove remove) {
  struct CloseListing {
    void operator()(DIR* listing) const { ::closedir(listing); }
  };
  const std::unique_ptr<DIR, CloseListing> listing(::opendir(directory.c_str()));
  if (listing == nullptr) return;
  // The descriptor belongs to the listing and closes with it, so `remove` must neither close nor
  // keep it.
  const int dir_fd = ::dirfd(listing.get());
  while (const struct dirent* entry = ::readdir(listing.get())) {
    if (made_by_a_writer(entry->d_name, prefix, suffix_length)) remove(dir_fd, entry->d_name);
  }
}

}  // namespace

// False also when a cleaner unlinked the file before the lock came. The descriptor stays the
// caller's either way, and the lock lasts only while it is open.
bool hold_as_writer(int fd, const std::string& path) {
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return false;
  struct stat opened {
  }, named{};
  return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
         same_file(opened, named);
}

void remove_stale_temporaries(const std::string& directory, const std::string& prefix,
                              std::size_t suffix_length) {
  for_each_writers_name(directory, prefix, suffix_length, remove_if_stale);
}

void remove_abandoned_directories(const std::string& directory, const std::string& prefix,
                                  std::size_t suffix_length) {
  for_each_writers_name(directory, prefix, suffix_length, [&](int dir_fd, const char* name) {
    remove_directory_if_abandoned(dir_fd, directory, name);
  });
}

}  // namespace platform
