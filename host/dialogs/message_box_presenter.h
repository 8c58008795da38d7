// The default presenter of MessageDlg on Windows: a real modal message box of the system. The
// Windows-1251 text is converted to UTF-16 and shown by MessageBoxW, so the Russian texts read
// right whatever the system's own code page; the caption names the dialog type, the buttons are
// the system's nearest set, and the box's answer becomes the modal result. Windows only.
#pragma once

#include "host/dialogs/message_dlg.h"

namespace host {

MessagePresenter& message_box_presenter();

// What the presenter passes to MessageBoxW, for tests.
std::u16string message_box_text(const std::string& cp1251_text);
unsigned message_box_style(TMsgDlgType type, TMsgDlgButtons buttons);
const char16_t* message_box_caption(TMsgDlgType type);
int modal_result_of(int message_box_answer);

}  // namespace host
