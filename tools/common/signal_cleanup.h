// SignalCleanup: what a tool takes away when SIGINT, SIGTERM, SIGHUP or SIGPIPE ends it: the
// private store that holds a picture of the screen, the temporary file of an output not yet in
// place. Each registration lasts as long as its object; a tool's main() installs the handlers once
// with remove_on_signals().
//
// The handler does only what is safe inside a signal handler (no allocation, no locks, no stdio):
// it unlinks the registered files, empties each registered directory through a descriptor opened
// when it was registered (and only if that descriptor still names the same directory), removes
// the directory, takes this process's temporary files out of each kept directory, then ends the
// process by the same signal with its default action, so that the caller sees the tool killed by
// it. A signal the tool was started with ignored stays ignored.
//
// The registrations live in a fixed table shared with the handler: a handler gets no argument, so
// this is the one place where the tools keep process-wide mutable state. When the table is full a
// registration is inert (nothing is removed on a signal; the ordinary paths still clean up).
#pragma once

#include <signal.h>

#include <string>

namespace tools::common {

// The signals above, each unless it is ignored already; and SIGXFSZ ignored, so that a write
// past the file size limit fails as on a full disk. Call once, before any registration is needed.
void remove_on_signals();

// Holds the signals above back in the calling thread while it lives, so that a file or directory
// can be made and registered with nothing in between: a signal that comes meanwhile is handled
// once both are done.
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

class SignalCleanup {
 public:
  SignalCleanup() = default;  // registers nothing
  static SignalCleanup file(const std::string& path);
  // The directory's entries (files, and empty directories) and then the directory itself.
  static SignalCleanup directory(const std::string& path);
  // In a directory that is kept: the hidden temporary files (".name.XXXXXX") that this process
  // has open for writing there when the signal comes, such as those of the component's stored
  // pair, which the platform layer names itself.
  static SignalCleanup own_temporaries_in(const std::string& path);

  ~SignalCleanup() { release(); }
  SignalCleanup(SignalCleanup&& other) noexcept : slot_(other.slot_) { other.slot_ = -1; }
  SignalCleanup& operator=(SignalCleanup&& other) noexcept;
  SignalCleanup(const SignalCleanup&) = delete;
  SignalCleanup& operator=(const SignalCleanup&) = delete;

  bool registered() const { return slot_ >= 0; }
  // Nothing is removed on a signal from now on (the owner has removed or kept it itself).
  void release();

 private:
  explicit SignalCleanup(int slot) : slot_(slot) {}
  static SignalCleanup watched_directory(const std::string& path, bool whole);
  int slot_ = -1;
};

}  // namespace tools::common
