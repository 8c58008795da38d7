// Why an effect played or stored nothing, through the component's own report.
#include <string>

#include "capi/boundary.h"
#include "component/why_nothing_played.h"

extern "C" {

twirlix_status TWIRLIX_CALL twirlix_report_why(int on) {
  return capi::guarded([&] { report_why_nothing_played(on != 0); });
}

const char* TWIRLIX_CALL twirlix_last_why(void) {
  thread_local std::string last;
  try {
    last = why_nothing_played();
  } catch (...) {  // no memory for the text
    last.clear();
  }
  return last.c_str();
}

twirlix_status TWIRLIX_CALL twirlix_forget_why(void) {
  return capi::guarded([] { forget_why_nothing_played(); });
}

}  // extern "C"
