#include "capi/refusals.h"

#include <string>
#include <vector>

#include "capi/boundary.h"
#include "component/refusal_english.h"
#include "host/dialogs/message_dlg.h"
#include "host/text/cp1251.h"

namespace capi {
namespace {

// Records what is shown while it lives. Our own rather than the host's MessageDlgRecorder, whose
// members are all inline in a class the host's DLL marks imported: a Windows DLL over the host's
// DLL finds no vtable of it to import.
class Recorder final : public host::MessagePresenter {
 public:
  Recorder() : scope_(*this) {}
  int present(const host::MessageDlgCall& call) override {
    calls_.push_back(call);
    return host::mrOk;
  }
  const std::vector<host::MessageDlgCall>& calls() const { return calls_; }

 private:
  std::vector<host::MessageDlgCall> calls_;
  host::MessagePresenterScope scope_;  // last: installed once the rest is ready
};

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
    const Recorder recorder;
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
    append_line(english, component::refusal_in_english(call.message));
  }
  throw Failure(TWIRLIX_REFUSED, own, english);
}

}  // namespace capi

extern "C" twirlix_status TWIRLIX_CALL twirlix_show_refusals(int show) {
  return capi::guarded([&] { capi::set_show_refusals(show != 0); });
}
