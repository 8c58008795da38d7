#include "tools/common/signal_cleanup.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>

namespace tools::common {
namespace {

constexpr int kCaughtSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

sigset_t caught_set() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal_number : kCaughtSignals) sigaddset(&set, signal_number);
  return set;
}

// Enough for one store and the outputs a tool writes at once.
constexpr std::size_t kSlots = 32;

// The descriptors a handler looks through for the files this process writes, at most.
constexpr rlim_t kMostDescriptors = 65536;

// A slot goes free -> claimed (being filled or emptied, the handler keeps off) -> armed.
enum SlotState : int { kFree, kClaimed, kArmed };

// What a slot removes: a file; a directory with everything in it; or, in a directory that is
// kept, the temporary files this process is writing there (the platform layer's, whose names
// the tools do not learn).
enum class SlotKind { file, directory, own_temporaries };

struct Slot {
  std::atomic<int> state{kFree};
  SlotKind kind = SlotKind::file;
  int highest_fd = 0;  // for own_temporaries: the descriptors looked at are 0 ... highest_fd
  int dir_fd = -1;     // for a directory: opened at registration, closed at release
  dev_t device = 0;
  ino_t inode = 0;
  char path[PATH_MAX] = {};
};

std::array<Slot, kSlots> g_slots;  // shared with the handler; see the header

static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the states");

// Removes every entry of the directory that unlinkat takes: files, links, empty directories.
void empty_directory(int dir_fd) {
  alignas(8) char buffer[4096];
  if (::lseek(dir_fd, 0, SEEK_SET) != 0) return;
  for (;;) {
    const ssize_t got = ::getdents64(dir_fd, buffer, sizeof buffer);
    if (got <= 0) return;
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
      const char* name = entry->d_name;
      const bool dots = name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
      if (!dots && ::unlinkat(dir_fd, name, 0) != 0 && errno == EISDIR)
        ::unlinkat(dir_fd, name, AT_REMOVEDIR);
      at += entry->d_reclen;
    }
  }
}

bool is_registered_directory(const Slot& slot);

void remove_directory(const Slot& slot) {
  // The descriptor must still be the directory that was registered.
  if (!is_registered_directory(slot)) return;
  // Entries made while it is emptied (another thread still writing) get a few more tries.
  for (int attempt = 0; attempt < 4; ++attempt) {
    empty_directory(slot.dir_fd);
    if (::rmdir(slot.path) == 0 || errno == ENOENT) return;
  }
}

bool is_registered_directory(const Slot& slot) {
  struct stat info {};
  return ::fstat(slot.dir_fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_dev == slot.device &&
         info.st_ino == slot.inode;
}

// ".name.XXXXXX": the layer's temporary names, six letters or digits after the last dot.
bool is_temporary_name(const char* name) {
  if (name[0] != '.') return false;
  const char* last_dot = nullptr;
  std::size_t length = 0;
  for (; name[length] != '\0'; ++length)
    if (name[length] == '.') last_dot = name + length;
  if (last_dot == name || name + length - last_dot != 7) return false;
  for (const char* c = last_dot + 1; *c != '\0'; ++c) {
    const bool alphanumeric =
        (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9');
    if (!alphanumeric) return false;
  }
  return true;
}

// ".twirlix-pair.stage-XXXXXX": a file of the stored pair being written, staged until the pair
// changes as one. Only the holder of the store's exclusive lock makes them.
bool is_stage_name(const char* name) {
  constexpr char prefix[] = ".twirlix-pair.stage-";
  std::size_t length = 0;
  for (; prefix[length] != '\0'; ++length)
    if (name[length] != prefix[length]) return false;
  std::size_t letters = 0;
  for (const char* c = name + length; *c != '\0'; ++c, ++letters) {
    const bool alphanumeric =
        (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9');
    if (!alphanumeric) return false;
  }
  return letters == 6;
}

// Whether one of this process's descriptors has the file open for writing.
bool written_here(const struct stat& file, int highest_fd) {
  for (int fd = 0; fd <= highest_fd; ++fd) {
    struct stat open {};
    if (::fstat(fd, &open) != 0 || open.st_dev != file.st_dev || open.st_ino != file.st_ino)
      continue;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0 && (flags & O_ACCMODE) != O_RDONLY) return true;
  }
  return false;
}

void remove_own_temporaries(const Slot& slot) {
  if (!is_registered_directory(slot) || ::lseek(slot.dir_fd, 0, SEEK_SET) != 0) return;
  // While the record of a change is there, the change is being put in place: its files are left
  // for the store's next holder to finish or roll back.
  struct stat journal {};
  const bool changing =
      ::fstatat(slot.dir_fd, ".twirlix-pair.journal", &journal, AT_SYMLINK_NOFOLLOW) == 0;
  alignas(8) char buffer[4096];
  for (;;) {
    const ssize_t got = ::getdents64(slot.dir_fd, buffer, sizeof buffer);
    if (got <= 0) return;
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
      struct stat info {};
      const bool stage = !changing && is_stage_name(entry->d_name);
      if ((stage || is_temporary_name(entry->d_name)) &&
          ::fstatat(slot.dir_fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISREG(info.st_mode) && written_here(info, slot.highest_fd)) {
        ::unlinkat(slot.dir_fd, entry->d_name, 0);
      }
      at += entry->d_reclen;
    }
  }
}

void remove_registered() {
  for (Slot& slot : g_slots) {
    if (slot.state.load(std::memory_order_acquire) != kArmed) continue;
    switch (slot.kind) {
      case SlotKind::file:
        ::unlink(slot.path);
        break;
      case SlotKind::directory:
        remove_directory(slot);
        break;
      case SlotKind::own_temporaries:
        remove_own_temporaries(slot);
        break;
    }
  }
}

extern "C" void on_fatal_signal(int signal_number) {
  remove_registered();
  // The action is back at its default (SA_RESETHAND) and the signal blocked until the handler
  // returns, when it ends the process.
  ::raise(signal_number);
}

int claim_slot(const std::string& path) {
  if (path.empty() || path.size() >= PATH_MAX) return -1;
  for (std::size_t i = 0; i < g_slots.size(); ++i) {
    int expected = kFree;
    if (g_slots[i].state.compare_exchange_strong(expected, kClaimed, std::memory_order_acquire)) {
      std::memcpy(g_slots[i].path, path.c_str(), path.size() + 1);
      return static_cast<int>(i);
    }
  }
  return -1;
}

void arm(int slot) {
  g_slots[static_cast<std::size_t>(slot)].state.store(kArmed, std::memory_order_release);
}

}  // namespace

void remove_on_signals() {
  // Past a file size limit (ulimit -f) a write then fails with EFBIG, which the writer reports
  // and cleans up after, where SIGXFSZ would end the tool with its temporary files left behind.
  ::signal(SIGXFSZ, SIG_IGN);
  struct sigaction action {};
  action.sa_handler = on_fatal_signal;
  action.sa_flags = static_cast<int>(SA_RESETHAND);
  action.sa_mask = caught_set();
  for (const int signal_number : kCaughtSignals) {
    struct sigaction previous {};
    if (::sigaction(signal_number, nullptr, &previous) != 0) continue;
    if (previous.sa_handler == SIG_IGN) continue;  // nohup and the like: keep ignoring it
    ::sigaction(signal_number, &action, nullptr);
  }
}

SignalsHeld::SignalsHeld() {
  const sigset_t caught = caught_set();
  pthread_sigmask(SIG_BLOCK, &caught, &previous_);
}

SignalsHeld::~SignalsHeld() {
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

SignalCleanup SignalCleanup::file(const std::string& path) {
  const int slot = claim_slot(path);
  if (slot < 0) return SignalCleanup();
  g_slots[static_cast<std::size_t>(slot)].kind = SlotKind::file;
  arm(slot);
  return SignalCleanup(slot);
}

SignalCleanup SignalCleanup::directory(const std::string& path) {
  return watched_directory(path, true);
}

SignalCleanup SignalCleanup::own_temporaries_in(const std::string& path) {
  return watched_directory(path, false);
}

SignalCleanup SignalCleanup::watched_directory(const std::string& path, bool whole) {
  const int slot = claim_slot(path);
  if (slot < 0) return SignalCleanup();
  Slot& entry = g_slots[static_cast<std::size_t>(slot)];
  entry.kind = whole ? SlotKind::directory : SlotKind::own_temporaries;
  rlimit files{};
  entry.highest_fd = ::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < kMostDescriptors
                         ? static_cast<int>(files.rlim_cur) - 1
                         : static_cast<int>(kMostDescriptors) - 1;
  entry.dir_fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat info {};
  if (entry.dir_fd < 0 || ::fstat(entry.dir_fd, &info) != 0) {
    if (entry.dir_fd >= 0) ::close(entry.dir_fd);
    entry.dir_fd = -1;
    entry.state.store(kFree, std::memory_order_release);
    return SignalCleanup();
  }
  entry.device = info.st_dev;
  entry.inode = info.st_ino;
  arm(slot);
  return SignalCleanup(slot);
}

SignalCleanup& SignalCleanup::operator=(SignalCleanup&& other) noexcept {
  if (this != &other) {
    release();
    slot_ = other.slot_;
    other.slot_ = -1;
  }
  return *this;
}

void SignalCleanup::release() {
  if (slot_ < 0) return;
  Slot& entry = g_slots[static_cast<std::size_t>(slot_)];
  entry.state.store(kClaimed, std::memory_order_release);  // the handler keeps off from here
  if (entry.dir_fd >= 0) ::close(entry.dir_fd);
  entry.dir_fd = -1;
  entry.state.store(kFree, std::memory_order_release);
  slot_ = -1;
}

}  // namespace tools::common
