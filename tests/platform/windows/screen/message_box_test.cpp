// MessageDlg's default presenter on Windows is the system's message box. A refused property shows
// one with its Russian text, converted from Windows-1251; a helper thread finds the box, reads the
// text the box shows and presses OK.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "component/TTwirlix.h"
#include "component/messages.h"
#include "host/dialogs/message_box_presenter.h"
#include "host/objects/TForm.h"
#include "platform/win32.h"
#include "tests/platform/windows/screen/screen_test.h"
#include "tests/support/temp_dir_scope.h"

namespace {

BOOL CALLBACK collect_text(HWND child, LPARAM texts) {
  wchar_t buffer[512] = {};
  ::GetWindowTextW(child, buffer, 512);
  reinterpret_cast<std::vector<std::u16string>*>(texts)->push_back(
      reinterpret_cast<const char16_t*>(buffer));
  return TRUE;
}

// Waits for the box, takes the texts of its controls and presses OK. A box that never comes
// would leave the test blocked in MessageBoxW: the process is ended with a message instead.
class BoxAnswerer {
 public:
  BoxAnswerer()
      : thread_([this] {
          for (int attempt = 0; attempt < 400; ++attempt) {
            if (const HWND box = ::FindWindowW(L"#32770", L"Error")) {
              ::EnumChildWindows(box, &collect_text, reinterpret_cast<LPARAM>(&texts_));
              ::PostMessageW(box, WM_COMMAND, IDOK, 0);
              return;
            }
            ::Sleep(25);
          }
          std::fputs("no message box appeared within 10 s\n", stderr);
          ::ExitProcess(1);
        }) {}
  ~BoxAnswerer() {
    if (thread_.joinable()) thread_.join();
  }
  BoxAnswerer(const BoxAnswerer&) = delete;
  BoxAnswerer& operator=(const BoxAnswerer&) = delete;

  const std::vector<std::u16string>& texts() {
    thread_.join();
    return texts_;
  }

 private:
  std::vector<std::u16string> texts_;
  std::thread thread_;
};

TEST_F(WinScreen, ARefusedPropertyShowsTheRussianTextInASystemMessageBox) {
  test_support::TempDirScope temp;
  host::TForm form(nullptr);
  form.SetBounds(10, 10, 300, 200);
  auto* twirlix = new TTwirlix(&form);

  BoxAnswerer answerer;
  twirlix->SetDobwdCreate(0);
  EXPECT_EQ(twirlix->DobwdCreate(), 1) << "the refused value is not taken";
  const std::u16string expected = u"Свойство DobwdCreate не может равняться 0";
  EXPECT_EQ(host::message_box_text(component::messages::dobwd_create_zero), expected);
  const std::vector<std::u16string>& texts = answerer.texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end())
      << "the box's controls do not show the message";
}

TEST(MessageBoxPresenter, AsksForTheSystemsNearestButtonsAndIcon) {
  EXPECT_EQ(host::message_box_style(host::mtError, {host::mbOK}),
            unsigned{MB_OK | MB_ICONERROR | MB_TASKMODAL});
  EXPECT_EQ(host::message_box_style(host::mtConfirmation, {host::mbYes, host::mbNo}),
            unsigned{MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL});
  EXPECT_EQ(host::modal_result_of(IDOK), host::mrOk);
  EXPECT_EQ(host::modal_result_of(IDNO), host::mrNo);
}

}  // namespace
