// MessageDlgRecorder: while it lives, every MessageDlg is recorded here instead of shown, and
// answered with a chosen modal result (mrOk unless told otherwise).
#pragma once

#include <vector>

#include "host/api.h"
#include "host/dialogs/message_dlg.h"

namespace host {

class TWIRLIX_HOST_API MessageDlgRecorder : public MessagePresenter {
 public:
  explicit MessageDlgRecorder(int answer = mrOk) : answer_(answer), scope_(*this) {}

  int present(const MessageDlgCall& call) override {
    calls_.push_back(call);
    return answer_;
  }
  const std::vector<MessageDlgCall>& calls() const { return calls_; }
  void clear() { calls_.clear(); }

 private:
  std::vector<MessageDlgCall> calls_;
  int answer_;
  MessagePresenterScope scope_;  // last: installed once the rest is ready
};

}  // namespace host
