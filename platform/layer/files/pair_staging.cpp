#include "platform/layer/files/pair_staging.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <vector>

#include "platform/stale_files.h"

namespace platform::layer {
namespace {

// One change at a time per thread: the component's effects all run on the form's thread.
thread_local std::shared_ptr<PairStaging> active;

}  // namespace

bool is_reserved_pair_name(std::string_view native_path) {
  const std::size_t slash = native_path.rfind('/');
  const std::string_view name =
      slash == std::string_view::npos ? native_path : native_path.substr(slash + 1);
  return name.starts_with(reserved_pair_prefix);
}

PairStaging::PairStaging(std::string store) : store_(std::move(store)) {
  if (!store_.empty()) root_ = StoreRoot::open(store_);
}

bool PairStaging::holds(const std::string& native_path) const {
  if (store_.empty() || !native_path.starts_with(store_)) return false;
  const std::string_view rest = std::string_view(native_path).substr(store_.size());
  std::size_t start = 0;
  while (start <= rest.size()) {
    const std::size_t end = std::min(rest.find('/', start), rest.size());
    if (rest.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return !rest.empty();
}

bool PairStaging::reachable(const std::string& native_path) const {
  const std::string relative = root_.relative_name(native_path);
  return !relative.empty() && root_.place_of(relative).valid();
}

UniqueFd PairStaging::make_stage(std::string& path) {
  if (!root_.valid()) {
    errno = ENOENT;
    return {};
  }
  // Room for its entries comes first: completing it happens in CloseHandle, which must not throw.
  files_.reserve(files_.size() + static_cast<std::size_t>(open_) + 1);
  held_.reserve(held_.size() + 1);
  const std::string pattern =
      store_ + std::string(pair_stage_prefix) + std::string(pair_stage_letters, 'X');
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = pattern;
    UniqueFd fd(::mkostemp(name.data(), O_CLOEXEC));
    if (!fd.valid()) return {};
    // A cleaner that came between the making and the hold removes it: make another.
    if (!hold_as_writer(fd.get(), name)) continue;
    // mkostemp asks for 0600, but a umask may have taken the owner's bits.
    UniqueFd held(::fcntl(fd.get(), F_DUPFD_CLOEXEC, 0));
    if (!held.valid() || ::fchmod(fd.get(), S_IRUSR | S_IWUSR) != 0) {
      const int error = errno;
      ::unlink(name.c_str());
      errno = error;
      return {};
    }
    held_.push_back(std::move(held));
    ++open_;
    path = std::move(name);
    return fd;
  }
  errno = EEXIST;
  return {};
}

void PairStaging::completed(std::string stage, std::string target) {
  --open_;
  files_.push_back({std::move(stage), std::move(target)});
}

void PairStaging::discard() {
  for (const StagedFile& file : files_) ::unlink(file.stage.c_str());
  files_.clear();
  held_.clear();
}

// Every file's writing-back is started before the first sync waits: the blocks of all of them are
// then taken in the filesystem's same transaction, which the first sync commits, instead of one
// commit for each file.
bool PairStaging::sync_files() const {
  std::vector<UniqueFd> opened;
  opened.reserve(files_.size());
  for (const StagedFile& file : files_) {
    opened.emplace_back(::open(file.stage.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!opened.back().valid()) return false;
    ::sync_file_range(opened.back().get(), 0, 0, SYNC_FILE_RANGE_WRITE);
  }
  for (const UniqueFd& fd : opened)
    if (::fsync(fd.get()) != 0) return false;
  return true;
}

std::shared_ptr<PairStaging> active_pair_staging() {
  return active;
}

void set_active_pair_staging(std::shared_ptr<PairStaging> staging) {
  active = std::move(staging);
}

}  // namespace platform::layer
