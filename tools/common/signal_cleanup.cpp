#include "tools/common/signal_cleanup.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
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

// A slot goes free -> claimed (being filled or emptied, the handler keeps off) -> armed.
enum SlotState : int { kFree, kClaimed, kArmed };

struct Slot {
  std::atomic<int> state{kFree};
  bool directory = false;
  int dir_fd = -1;  // for a directory: opened at registration, closed at release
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

void remove_directory(const Slot& slot) {
  struct stat info {};
  // The descriptor must still be the directory that was registered.
  if (::fstat(slot.dir_fd, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_dev != slot.device ||
      info.st_ino != slot.inode)
    return;
  // Entries made while it is emptied (another thread still writing) get a few more tries.
  for (int attempt = 0; attempt < 4; ++attempt) {
    empty_directory(slot.dir_fd);
    if (::rmdir(slot.path) == 0 || errno == ENOENT) return;
  }
}

void remove_registered() {
  for (Slot& slot : g_slots) {
    if (slot.state.load(std::memory_order_acquire) != kArmed) continue;
    if (slot.directory) {
      remove_directory(slot);
    } else {
      ::unlink(slot.path);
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
  g_slots[static_cast<std::size_t>(slot)].directory = false;
  arm(slot);
  return SignalCleanup(slot);
}

SignalCleanup SignalCleanup::directory(const std::string& path) {
  const int slot = claim_slot(path);
  if (slot < 0) return SignalCleanup();
  Slot& entry = g_slots[static_cast<std::size_t>(slot)];
  entry.directory = true;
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
