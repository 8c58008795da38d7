#include "platform/layer/files/store_root.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <vector>

namespace platform::layer {
namespace {

// Once the kernel said it has no openat2, the parts are opened one by one from then on.
std::atomic<bool> kernel_lacks_openat2{false};

// One reading at a time per thread: the component's effects all run on the form's thread.
thread_local std::shared_ptr<const StoreRoot> reading;

// The parts of a name inside the store; false for a ".." or a name with no last part.
bool split_parts(std::string_view relative, std::vector<std::string_view>& parts) {
  parts.clear();
  std::size_t start = 0;
  while (start <= relative.size()) {
    const std::size_t end = std::min(relative.find('/', start), relative.size());
    const std::string_view part = relative.substr(start, end - start);
    if (part == "..") return false;
    if (!part.empty() && part != ".") parts.push_back(part);
    start = end + 1;
  }
  return !parts.empty() && !relative.ends_with('/');
}

int openat2_beneath(int dir, const std::string& relative, int flags) {
  open_how how{};
  how.flags = static_cast<__u64>(static_cast<unsigned>(flags));
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  for (;;) {
    const long fd = ::syscall(SYS_openat2, dir, relative.c_str(), &how, sizeof how);
    if (fd >= 0 || errno != EINTR) return static_cast<int>(fd);
  }
}

// Without openat2: each directory on the way opened on its own, never through a link.
int open_part_by_part(int dir, const std::vector<std::string_view>& parts, int flags) {
  UniqueFd at(::fcntl(dir, F_DUPFD_CLOEXEC, 0));
  for (std::size_t k = 0; at.valid() && k + 1 < parts.size(); ++k) {
    const std::string part(parts[k]);
    at = UniqueFd(::openat(at.get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  }
  if (!at.valid()) return -1;
  const std::string last(parts.back());
  return ::openat(at.get(), last.c_str(), flags | O_NOFOLLOW);
}

}  // namespace

UniqueFd open_beneath(int dir, std::string_view relative, int flags) {
  std::vector<std::string_view> parts;
  if (!split_parts(relative, parts)) {
    errno = EXDEV;  // what openat2 says of a name that would leave the directory
    return {};
  }
  flags |= O_CLOEXEC | O_NOFOLLOW;
  if (!kernel_lacks_openat2.load(std::memory_order_relaxed)) {
    const int fd = openat2_beneath(dir, std::string(relative), flags);
    if (fd >= 0 || errno != ENOSYS) return UniqueFd(fd);
    kernel_lacks_openat2.store(true, std::memory_order_relaxed);
  }
  return UniqueFd(open_part_by_part(dir, parts, flags));
}

StoreRoot StoreRoot::open(const std::string& store) {
  StoreRoot root;
  if (store.empty()) {
    errno = ENOENT;
    return root;
  }
  root.fd_ = UniqueFd(::open(store.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (root.fd_.valid()) root.path_ = store.back() == '/' ? store : store + '/';
  return root;
}

PlaceInStore StoreRoot::place_of(std::string_view relative) const {
  PlaceInStore place;
  const std::size_t slash = relative.rfind('/');
  const std::string_view leaf =
      slash == std::string_view::npos ? relative : relative.substr(slash + 1);
  if (!valid() || leaf.empty() || leaf == "." || leaf == "..") {
    errno = EXDEV;
    return place;
  }
  if (slash == std::string_view::npos) {
    place.dir = UniqueFd(::fcntl(fd(), F_DUPFD_CLOEXEC, 0));
  } else {
    place.dir = open_beneath(fd(), relative.substr(0, slash), O_PATH | O_DIRECTORY);
  }
  if (place.dir.valid()) place.leaf = std::string(leaf);
  return place;
}

std::string StoreRoot::relative_name(std::string_view native_path) const {
  if (path_.empty() || !native_path.starts_with(path_)) return {};
  return std::string(native_path.substr(path_.size()));
}

std::shared_ptr<const StoreRoot> active_read_root() {
  return reading;
}

void set_active_read_root(std::shared_ptr<const StoreRoot> root) {
  reading = std::move(root);
}

}  // namespace platform::layer
