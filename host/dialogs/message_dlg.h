// MessageDlg: the host library's modal message box, routed to a replaceable presenter.
//
// The message is Windows-1251 text. The default presenter writes it, converted to UTF-8, on a
// line of its own to standard error and answers as if the first offered of OK, Cancel, No was
// pressed (mrNone when none of them is offered); on Windows it is the system's message box
// (host/dialogs/message_box_presenter.h). Tests and tools put their own presenter in
// place for a scope (MessagePresenterScope; MessageDlgRecorder in host/message_dlg_recorder.h
// records the calls). Main thread only.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "host/api.h"

namespace host {

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn {
  mbYes,
  mbNo,
  mbOK,
  mbCancel,
  mbAbort,
  mbRetry,
  mbIgnore,
  mbAll,
  mbNoToAll,
  mbYesToAll,
  mbHelp
};

// A set of buttons, written as the host library writes one: TMsgDlgButtons{mbOK}.
class TMsgDlgButtons {
 public:
  TMsgDlgButtons() = default;
  TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons) {
    for (const TMsgDlgBtn button : buttons) bits_ |= bit(button);
  }
  bool contains(TMsgDlgBtn button) const { return (bits_ & bit(button)) != 0; }
  bool empty() const { return bits_ == 0; }
  friend bool operator==(TMsgDlgButtons, TMsgDlgButtons) = default;

 private:
  static std::uint32_t bit(TMsgDlgBtn button) { return std::uint32_t{1} << button; }
  std::uint32_t bits_ = 0;
};

// The modal results.
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrAbort = 3;
constexpr int mrRetry = 4;
constexpr int mrIgnore = 5;
constexpr int mrYes = 6;
constexpr int mrNo = 7;
constexpr int mrAll = 8;
constexpr int mrNoToAll = 9;
constexpr int mrYesToAll = 10;

struct MessageDlgCall {
  std::string message;  // Windows-1251
  TMsgDlgType type = mtInformation;
  TMsgDlgButtons buttons;
  int help_ctx = 0;
};

class TWIRLIX_HOST_API MessagePresenter {
 public:
  virtual ~MessagePresenter() = default;
  virtual int present(const MessageDlgCall& call) = 0;  // gives the modal result
};

TWIRLIX_HOST_API int MessageDlg(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons,
                                int help_ctx);

// A line of UTF-8 text after the message just shown, for a reader the message's own language
// does not serve: written on a line of its own to standard error where the default presenter
// shows messages there (not on Windows, where the message is a box); nothing while another
// presenter is in place, which chose how messages are shown.
TWIRLIX_HOST_API void MessageDlgFollowUp(const std::string& line);

// Puts a presenter in place for a scope and the previous one back at its end. The presenter must
// outlive the scope.
class TWIRLIX_HOST_API MessagePresenterScope {
 public:
  explicit MessagePresenterScope(MessagePresenter& presenter);
  ~MessagePresenterScope();
  MessagePresenterScope(const MessagePresenterScope&) = delete;
  MessagePresenterScope& operator=(const MessagePresenterScope&) = delete;

 private:
  MessagePresenter* previous_;
};

}  // namespace host
