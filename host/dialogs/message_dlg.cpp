#include "host/dialogs/message_dlg.h"

#include <cstdio>

#include "host/text/cp1251.h"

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

MessagePresenter& default_presenter() {
  static StderrPresenter presenter;
  return presenter;
}

MessagePresenter*& current_presenter() {
  static MessagePresenter* presenter = &default_presenter();
  return presenter;
}

}  // namespace

int MessageDlg(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons, int help_ctx) {
  return current_presenter()->present(MessageDlgCall{msg, type, buttons, help_ctx});
}

MessagePresenterScope::MessagePresenterScope(MessagePresenter& presenter)
    : previous_(current_presenter()) {
  current_presenter() = &presenter;
}

MessagePresenterScope::~MessagePresenterScope() {
  current_presenter() = previous_;
}

}  // namespace host
