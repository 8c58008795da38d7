/*
 * Checks how refused property values reach a tool's user: a message the component shows in Russian
 * comes back as UTF-8 text with its English on the next line. The first two tests call the lookup
 * and the formatting directly. The last one goes through host::MessageDlg, whose messages
 * report_refused_values gathers while its callback runs and then throws as one ToolError.
 */
#include "tools/common/command_line/refusals.h"

#include <gtest/gtest.h>

#include "component/messages.h"
#include "host/dialogs/message_dlg.h"
#include "tools/common/tool_error.h"

namespace {

TEST(Refusals, EachOfTheComponentsMessagesHasItsEnglish) {
  struct Case {
    const char* message;
    const char* english;
  };
  using namespace component::messages;
  const Case cases[] = {
      {wdmin_create_less, "WdminCreate cannot be less than DobwdCreate"},
      {dobwd_create_zero, "DobwdCreate cannot be 0"},
      {dobwd_create_greater, "DobwdCreate cannot be greater than WdminCreate"},
      {wdmin_close_less, "WdminClose cannot be less than DobwdClose"},
      {dobwd_close_zero, "DobwdClose cannot be 0"},
      {dobwd_close_greater, "DobwdClose cannot be greater than WdminClose"},
      {dobyg_create_zero, "DobygCreate cannot be 0"},
      {dobyg_close_zero, "DobygClose cannot be 0"},
      {file_namerastr_empty, "FileNamerastr cannot be empty"},
      {file_namesize_empty, "FileNamesize cannot be empty"},
  };
  for (const Case& c : cases) EXPECT_EQ(tools::common::english_refusal(c.message), c.english);
  EXPECT_EQ(tools::common::refusal_lines(dobwd_create_zero),
            "Свойство DobwdCreate не может равняться 0\nDobwdCreate cannot be 0");
}

TEST(Refusals, AnotherMessageIsShownAlone) {
  EXPECT_EQ(tools::common::english_refusal("something else"), "");
  // The input is "Да" in Windows-1251, one byte a letter, and the result is UTF-8. With no English
  // known, no newline or empty second line follows.
  EXPECT_EQ(tools::common::refusal_lines("\xC4\xE0"), "Да");
}

TEST(Refusals, EveryMessageShownIsReportedInOrderAsAUsageError) {
  try {
    // The first message must not end the callback: the error's text has to hold both, joined by a
    // newline.
    tools::common::report_refused_values([] {
      host::MessageDlg(component::messages::dobyg_create_zero, host::mtError, {host::mbOK}, 0);
      host::MessageDlg(component::messages::file_namesize_empty, host::mtError, {host::mbOK}, 0);
    });
    FAIL() << "nothing was thrown";
  } catch (const tools::common::ToolError& error) {
    EXPECT_EQ(error.code(), tools::common::ExitCode::usage);
    EXPECT_EQ(std::string(error.what()),
              "Свойство DobygCreate не может равняться 0\nDobygCreate cannot be 0\n"
              "Свойство FileNamesize не может быть nil\nFileNamesize cannot be empty");
  }
  // A callback that shows no message must return normally, or accepted values would end in a usage
  // error.
  EXPECT_NO_THROW(tools::common::report_refused_values([] {}));
}

}  // namespace
