/*
 * Turns one MessageDlg call into one MessageBoxW call and the box's answer back into a modal
 * result. The presenter only joins the steps: text, caption and style are worked out by free
 * functions that keep no state. Nothing here is compiled unless _WIN32 is defined.
 */
#ifdef _WIN32

#include "host/dialogs/message_box_presenter.h"

#include <string>

#include "host/text/cp1251.h"
#include "platform/win32.h"

namespace host {
namespace {

// The order of the tests decides: {mbRetry, mbCancel} gives MB_RETRYCANCEL because mbRetry is
// asked before mbCancel, and a set that fits no test, such as {mbYes} alone, ends as a plain OK
// box.
unsigned button_style(TMsgDlgButtons buttons) {
  const bool yes = buttons.contains(mbYes);
  const bool no = buttons.contains(mbNo);
  const bool cancel = buttons.contains(mbCancel);
  if (yes && no) return cancel ? MB_YESNOCANCEL : MB_YESNO;
  if (buttons.contains(mbAbort) || buttons.contains(mbIgnore)) return MB_ABORTRETRYIGNORE;
  if (buttons.contains(mbRetry)) return MB_RETRYCANCEL;
  if (cancel) return MB_OKCANCEL;
  return MB_OK;
}

unsigned icon_style(TMsgDlgType type) {
  switch (type) {
    case mtWarning:
      return MB_ICONWARNING;
    case mtError:
      return MB_ICONERROR;
    case mtInformation:
      return MB_ICONINFORMATION;
    case mtConfirmation:
      return MB_ICONQUESTION;
    case mtCustom:
      break;
  }
  return 0;
}

class MessageBoxPresenter : public MessagePresenter {
 public:
  int present(const MessageDlgCall& call) override {
    const std::u16string text = message_box_text(call.message);
    const int answer =
        ::MessageBoxW(nullptr, reinterpret_cast<const wchar_t*>(text.c_str()),
                      reinterpret_cast<const wchar_t*>(message_box_caption(call.type)),
                      message_box_style(call.type, call.buttons));
    return modal_result_of(answer);
  }
};

}  // namespace

MessagePresenter& message_box_presenter() {
  static MessageBoxPresenter presenter;
  return presenter;
}

std::u16string message_box_text(const std::string& cp1251_text) {
  std::u16string text;
  text.reserve(cp1251_text.size());
  // Every character of the code page lies in the Basic Multilingual Plane: one unit each.
  for (const char byte : cp1251_text) {
    // char may be signed: without the cast to unsigned char, byte 0xC0 would go in as -64 rather
    // than 192.
    text.push_back(static_cast<char16_t>(cp1251_to_unicode(static_cast<unsigned char>(byte))));
  }
  return text;
}

unsigned message_box_style(TMsgDlgType type, TMsgDlgButtons buttons) {
  // Buttons, icon and modality use separate bits, so they combine with |. MB_TASKMODAL matters
  // because present gives no owner window: it disables the thread's other top-level windows while
  // the box is open.
  return button_style(buttons) | icon_style(type) | MB_TASKMODAL;
}

const char16_t* message_box_caption(TMsgDlgType type) {
  switch (type) {
    case mtWarning:
      return u"Warning";
    case mtError:
      return u"Error";
    case mtInformation:
      return u"Information";
    case mtConfirmation:
      return u"Confirm";
    case mtCustom:
      break;
  }
  return u"";
}

int modal_result_of(int message_box_answer) {
  switch (message_box_answer) {
    case IDOK:
      return mrOk;
    case IDCANCEL:
      return mrCancel;
    case IDABORT:
      return mrAbort;
    case IDRETRY:
      return mrRetry;
    case IDIGNORE:
      return mrIgnore;
    case IDYES:
      return mrYes;
    case IDNO:
      return mrNo;
    default:
      // MessageBoxW returns 0 when it fails, which ends here as mrNone.
      return mrNone;
  }
}

}  // namespace host

#endif
