// The edge between C callers and the C++ inside: every function of twirlix.h runs its body
// through `guarded`, which turns whatever the body raises into a status and the thread's last
// error, so that no exception crosses into C, and clears the last error on success. It runs only
// on the thread that holds the interface (capi/calling_thread.h).
//
// The last error is per thread, as errno is: C callers read it right after the call that failed.
#pragma once

#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "capi/calling_thread.h"
#include "capi/twirlix.h"

namespace capi {

// What a body raises to fail with a status of its own. `message` is the component's words for a
// refusal (UTF-8) and English otherwise; `english` is always English.
class Failure : public std::runtime_error {
 public:
  Failure(twirlix_status status, const std::string& english) : Failure(status, english, english) {}
  Failure(twirlix_status status, const std::string& message, std::string english)
      : std::runtime_error(message), status_(status), english_(std::move(english)) {}
  twirlix_status status() const { return status_; }
  const std::string& english() const { return english_; }

 private:
  twirlix_status status_;
  std::string english_;
};

struct LastError {
  std::string message;
  std::string english;
};
LastError& last_error();  // this thread's

twirlix_status record(twirlix_status status, std::string message, std::string english) noexcept;

template <class Body>
twirlix_status guarded(Body&& body) noexcept {
  try {
    last_error().message.clear();
    last_error().english.clear();
    const ThreadClaim claim;
    std::forward<Body>(body)();
    return TWIRLIX_OK;
  } catch (const Failure& failure) {
    return record(failure.status(), failure.what(), failure.english());
  } catch (const std::bad_alloc&) {
    return record(TWIRLIX_FAILED, "out of memory", "out of memory");
  } catch (const std::exception& error) {
    return record(TWIRLIX_FAILED, error.what(), error.what());
  } catch (...) {
    return record(TWIRLIX_FAILED, "an unknown error", "an unknown error");
  }
}

// A pointer argument that must not be null.
template <class T>
T& required(T* pointer, const char* what) {
  if (pointer == nullptr) throw Failure(TWIRLIX_BAD_ARGUMENT, std::string(what) + " is NULL");
  return *pointer;
}

}  // namespace capi
