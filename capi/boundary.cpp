/*
 * Keeps one pair of error texts per thread: guarded calls clear and fill it, the two getters only
 * read it, so asking does not clear it.
 */
#include "capi/boundary.h"

namespace capi {

LastError& last_error() {
  thread_local LastError error;
  return error;
}

twirlix_status record(twirlix_status status, std::string message, std::string english) noexcept {
  try {
    last_error().message = std::move(message);
    last_error().english = std::move(english);
  } catch (...) {  // no memory for the text: the status says enough
    last_error().message.clear();
    last_error().english.clear();
  }
  return status;
}

}  // namespace capi

extern "C" {

// The pointer leads into this thread's own string: the next guarded call on the thread may change
// it, so copy a text that must last.
const char* TWIRLIX_CALL twirlix_last_error(void) {
  return capi::last_error().message.c_str();
}

const char* TWIRLIX_CALL twirlix_last_error_english(void) {
  return capi::last_error().english.c_str();
}
}

extern "C" const char* TWIRLIX_CALL twirlix_version(void) {
  return TWIRLIX_C_API_VERSION;
}
