#include "platform/layer/files/pair_staging.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>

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

UniqueFd PairStaging::make_stage(std::string& path) {
  if (!locked_) {
    errno = ENOLCK;
    return {};
  }
  // Room for its entry comes first: completing it happens in CloseHandle, which must not throw.
  files_.reserve(files_.size() + static_cast<std::size_t>(open_) + 1);
  std::string name = store_ + std::string(pair_stage_prefix) + "XXXXXX";
  UniqueFd fd(::mkostemp(name.data(), O_CLOEXEC));
  if (!fd.valid()) return {};
  // mkostemp asks for 0600, but a umask may have taken the owner's bits.
  if (::fchmod(fd.get(), S_IRUSR | S_IWUSR) != 0) {
    const int error = errno;
    ::unlink(name.c_str());
    errno = error;
    return {};
  }
  ++open_;
  path = std::move(name);
  return fd;
}

void PairStaging::completed(std::string stage, std::string target) {
  --open_;
  files_.push_back({std::move(stage), std::move(target)});
}

void PairStaging::discard() {
  for (const StagedFile& file : files_) ::unlink(file.stage.c_str());
  files_.clear();
}

std::shared_ptr<PairStaging> active_pair_staging() {
  return active;
}

void set_active_pair_staging(std::shared_ptr<PairStaging> staging) {
  active = std::move(staging);
}

}  // namespace platform::layer
