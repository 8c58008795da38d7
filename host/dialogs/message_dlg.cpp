#include "host/dialogs/message_dlg.h"

#include <cstdio>

#include "host/text/cp1251.h"

#ifdef _WIN32
#include "host/dialogs/message_box_presenter.h"
#endif

namespace host {
namespace {

class StderrPresenter : public MessagePresenter {
 public:
  int present(const MessageDlgCall& call) override {
    const std::string text = cp1251_to_utf8(call.message) + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
    if (call.buttons.contains(mbOK)) return mrOk;
    if (call.buttons.contains(mbCancel)) return mrCancel;
    if (call.buttons.contains(mbNo)) return mrNo;
    return mrNone;
  }
};

// On Windows the system's own message box; elsewhere a line on standard error.
MessagePresenter& default_presenter() {
#ifdef _WIN32
  return message_box_presenter();
#else
  static StderrPresenter presenter;
  return presenter;
#endif
}

// Gives a reference to the pointer itself, so that a scope can assign through it.
MessagePresenter*& current_presenter() {
  static MessagePresenter* presenter = &default_presenter();
  return presenter;
}

}  // namespace

int MessageDlg(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons, int help_ctx) {
  return current_presenter()->present(MessageDlgCall{msg, type, buttons, help_ctx});
}

void MessageDlgFollowUp(const std::string& line) {
#ifdef _WIN32
  (void)line;
#else
  if (current_presenter() != &default_presenter()) return;
  const std::string text = line + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
#endif
}

MessagePresenterScope::MessagePresenterScope(MessagePresenter& presenter)
    : previous_(current_presenter()) {
  current_presenter() = &presenter;
}

// Scopes must end in the reverse order of their making, since each puts back the pointer it found.
MessagePresenterScope::~MessagePresenterScope() {
  current_presenter() = previous_;
}

}  // namespace host
