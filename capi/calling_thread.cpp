#include "capi/calling_thread.h"

#include <atomic>
#include <thread>

#include "capi/boundary.h"
#include "capi/handles.h"

namespace capi {
namespace {

std::atomic<std::thread::id>& owner() {
  static std::atomic<std::thread::id> thread{};  // no thread: free to take
  return thread;
}

thread_local int depth = 0;  // this thread's calls in progress

}  // namespace

ThreadClaim::ThreadClaim() {
  const std::thread::id self = std::this_thread::get_id();
  std::thread::id nobody{};
  if (owner().load() != self && !owner().compare_exchange_strong(nobody, self))
    throw Failure(TWIRLIX_WRONG_THREAD,
                  "another thread is using Twirlix: its forms live, or it is inside a call; "
                  "make and use forms from one thread at a time");
  ++depth;
}

ThreadClaim::~ThreadClaim() {
  if (--depth == 0 && !handles().has_forms()) owner().store(std::thread::id{});
}

}  // namespace capi
