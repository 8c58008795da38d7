#include "capi/refusals.h"

#include <string>
#include <vector>

#include "capi/boundary.h"
#include "capi/refusal_english.h"
#include "host/dialogs/message_dlg_recorder.h"
#include "host/text/cp1251.h"

namespace capi {
namespace {

bool& show_refusals() {
  static bool show = false;  // the caller's choice, for the process
  return show;
}

void append_line(std::string& text, const std::string& line) {
  if (!text.empty()) text += '\n';
  text += line;
}

}  // namespace

void set_show_refusals(bool show) {
  show_refusals() = show;
}

void refusing(const std::function<void()>& action) {
  std::vector<host::MessageDlgCall> shown;
  {
    host::MessageDlgRecorder recorder;
    action();
    shown = recorder.calls();
  }
  if (shown.empty()) return;
  std::string own;
  std::string english;
  for (const host::MessageDlgCall& call : shown) {
    // Now that the recorder is gone, the host's own presenter shows it.
    if (show_refusals()) host::MessageDlg(call.message, call.type, call.buttons, call.help_ctx);
    append_line(own, host::cp1251_to_utf8(call.message));
    append_line(english, refusal_in_english(call.message));
  }
  throw Failure(TWIRLIX_REFUSED, own, english);
}

}  // namespace capi

extern "C" twirlix_status TWIRLIX_CALL twirlix_show_refusals(int show) {
  return capi::guarded([&] { capi::set_show_refusals(show != 0); });
}
