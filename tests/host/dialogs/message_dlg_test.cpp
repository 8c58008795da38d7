/*
 * Checks where MessageDlg sends its calls and where its answer comes from. While a recorder lives,
 * the call lands in its list and the preset answer comes back. With none alive, outside Windows,
 * the text goes to standard error and an answer is returned without waiting for anyone.
 */
#include <gtest/gtest.h>

#include "host/dialogs/message_dlg.h"
#include "host/dialogs/message_dlg_recorder.h"

namespace {

using namespace host;

TEST(MessageDlg, ARecorderTakesTheCallsAndAnswersThem) {
  MessageDlgRecorder recorder(mrCancel);
  // The message is Windows-1251 and is recorded byte for byte, without conversion.
  EXPECT_EQ(MessageDlg("\xCE\xF8\xE8\xE1\xEA\xE0", mtError, {mbOK}, 7), mrCancel);
  ASSERT_EQ(recorder.calls().size(), 1u);
  const MessageDlgCall& call = recorder.calls()[0];
  EXPECT_EQ(call.message, "\xCE\xF8\xE8\xE1\xEA\xE0");
  EXPECT_EQ(call.type, mtError);
  EXPECT_EQ(call.buttons, TMsgDlgButtons{mbOK});
  EXPECT_NE(call.buttons, (TMsgDlgButtons{mbOK, mbCancel}));
  EXPECT_EQ(call.help_ctx, 7);
}

TEST(MessageDlg, ScopesNestAndPutThePreviousPresenterBack) {
  MessageDlgRecorder outer;
  {
    MessageDlgRecorder inner;
    MessageDlg("inner", mtWarning, {mbOK}, 0);
    EXPECT_EQ(inner.calls().size(), 1u);
  }
  MessageDlg("outer", mtWarning, {mbOK}, 0);
  ASSERT_EQ(outer.calls().size(), 1u);
  EXPECT_EQ(outer.calls()[0].message, "outer");
}

// On Windows the default is the system's message box:
// tests/platform/windows/screen/message_box_test.cpp.
#ifndef _WIN32
TEST(MessageDlg, TheDefaultWritesTheMessageAsUtf8ToStandardError) {
  testing::internal::CaptureStderr();
  const int answer = MessageDlg("\xCE\xF8\xE8\xE1\xEA\xE0 1", mtError, {mbOK}, 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), reinterpret_cast<const char*>(u8"Ошибка 1\n"));
  EXPECT_EQ(answer, mrOk);
  testing::internal::CaptureStderr();
  // The default answer depends on the buttons: OK alone gives mrOk, Yes with No gives mrNo.
  EXPECT_EQ(MessageDlg("?", mtConfirmation, {mbYes, mbNo}, 0), mrNo);
  // Ends the second capture and drops its text.
  testing::internal::GetCapturedStderr();
}
#endif

}  // namespace
