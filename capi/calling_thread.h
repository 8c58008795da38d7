// One thread at a time. The library below is made for one thread (the host's objects, the
// layer's handle tables, the display), so the interface belongs to one thread while the forms it
// made live, or while it is inside a call: a call from any other thread is refused
// (TWIRLIX_WRONG_THREAD) before it touches anything. Once the owner has freed everything and
// left its last call, any thread may take it.
#pragma once

namespace capi {

// Takes the interface for the calling thread for its scope, or throws Failure
// (TWIRLIX_WRONG_THREAD). Nested scopes on the owner's thread (a frame listener's calls) pass;
// the outermost one gives the interface up at its end when nothing made is left.
class ThreadClaim {
 public:
  ThreadClaim();
  ~ThreadClaim();
  ThreadClaim(const ThreadClaim&) = delete;
  ThreadClaim& operator=(const ThreadClaim&) = delete;
};

}  // namespace capi
