#include "platform/layer/files/file_replacement.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "platform/stale_files.h"

namespace platform::layer {
namespace {

constexpr mode_t owner_only = S_IRUSR | S_IWUSR;

// "dir/.name.XXXXXX": hidden, in the same directory (a rename never crosses file systems), and
// unique to this writer, so two writers of one target never share a temporary file.
constexpr std::size_t random_letters = 6;  // mkostemp's

std::string temp_dir_of(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  return slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
}

std::string temp_prefix(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  return "." + (slash == std::string::npos ? target : target.substr(slash + 1)) + ".";
}

std::string temp_template(const std::string& target) {
  return temp_dir_of(target) + temp_prefix(target) + std::string(random_letters, 'X');
}

// The temporary file, made and held (platform/stale_files.h); invalid when it cannot be made.
UniqueFd make_held_temp(std::string& temp) {
  const std::string pattern = temp;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = pattern;
    UniqueFd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (!fd.valid() || hold_as_writer(fd.get(), temp)) return fd;
    // A cleaner took it for a dead writer's file before it was held; it removes it.
  }
  errno = EEXIST;
  return UniqueFd();
}

}  // namespace

bool replaceable_target(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT;
  if (S_ISLNK(info.st_mode)) {
    errno = ELOOP;
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    errno = EISDIR;  // nearest meaning: not a file one can write
    return false;
  }
  if (info.st_uid != ::geteuid()) {
    errno = EPERM;
    return false;
  }
  if (info.st_nlink != 1) {
    errno = EMLINK;
    return false;
  }
  return true;
}

FileReplacement FileReplacement::start(const std::string& target) {
  FileReplacement replacement;
  if (target.empty() || target.back() == '/' || !replaceable_target(target)) return replacement;
  // Everything that may need memory comes first: once the file exists, nothing may throw before
  // the replacement owns it.
  replacement.target_ = target;
  // What writers killed before they were done left beside the target.
  const std::string dir = temp_dir_of(target);
  remove_stale_temporaries(dir.empty() ? "." : dir, temp_prefix(target), random_letters);
  std::string temp = temp_template(target);
  UniqueFd fd = make_held_temp(temp);
  if (!fd.valid()) return replacement;
  // mkostemp asks for 0600, but a umask may have taken the owner's bits.
  if (::fchmod(fd.get(), owner_only) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    errno = error;
    return replacement;
  }
  // The lock outlives the writing descriptor, which the caller closes before commit() renames
  // the file; without a descriptor to spare it lasts only as long as that one.
  replacement.lock_ = UniqueFd(::fcntl(fd.get(), F_DUPFD_CLOEXEC, 0));
  replacement.temp_ = std::move(temp);
  replacement.file_ = std::move(fd);
  return replacement;
}

FileReplacement FileReplacement::stage(const std::string& target,
                                       std::shared_ptr<PairStaging> staging) {
  FileReplacement replacement;
  if (target.empty() || target.back() == '/' || !replaceable_target(target)) return replacement;
  // The staged file lies in the store's own directory; the target's must be a real directory
  // inside the store, reached through no link, as it would have to be for a file made beside it.
  if (!staging->reachable(target)) return replacement;
  replacement.target_ = target;
  // What writers killed before they were done left beside the target, before there were stages.
  const std::string beside = temp_dir_of(target);
  remove_stale_temporaries(beside.empty() ? "." : beside, temp_prefix(target), random_letters);
  std::string temp;
  UniqueFd fd = staging->make_stage(temp);
  if (!fd.valid()) return replacement;
  replacement.temp_ = std::move(temp);
  replacement.file_ = std::move(fd);
  replacement.staging_ = std::move(staging);
  return replacement;
}

FileReplacement& FileReplacement::operator=(FileReplacement&& other) noexcept {
  if (this != &other) {
    abandon();
    ReplacementBase::operator=(std::move(other));
    lock_ = std::move(other.lock_);
    staging_ = std::move(other.staging_);
  }
  return *this;
}

bool FileReplacement::commit() {
  if (!started()) return false;
  if (staging_) {
    if (!replaceable_target(target_)) {
      const int error = errno;
      abandon();
      errno = error;
      return false;
    }
    staging_->completed(std::exchange(temp_, std::string()), std::move(target_));
    staging_.reset();
    return true;
  }
  // The target is looked at again: it may have become a link or another's file since the start.
  if (!replaceable_target(target_) || ::rename(temp_.c_str(), target_.c_str()) != 0) {
    const int error = errno;
    abandon();
    errno = error;
    return false;
  }
  temp_.clear();
  lock_ = UniqueFd();
  return true;
}

void FileReplacement::abandon() {
  file_ = UniqueFd();
  if (started()) ::unlink(temp_.c_str());
  temp_.clear();
  lock_ = UniqueFd();
  if (staging_) std::exchange(staging_, nullptr)->failed();
}

}  // namespace platform::layer
