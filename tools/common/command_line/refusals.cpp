/*
 * Runs an action with its message boxes recorded and turns what they said into one usage error.
 * Each recorded message is converted to UTF-8 and, when the table knows it, followed by its
 * English text. Several refusals are reported together, in the order they were shown.
 */
#include "tools/common/command_line/refusals.h"

#include <array>
#include <string_view>

#include "component/messages.h"
#include "host/dialogs/message_dlg_recorder.h"
#include "host/text/cp1251.h"
#include "tools/common/tool_error.h"

namespace tools::common {
namespace {

struct Translation {
  std::string_view message;  // Windows-1251, as the component shows it
  std::string_view english;
};

constexpr std::array<Translation, 10> kTranslations{{
    {component::messages::wdmin_create_less, "WdminCreate cannot be less than DobwdCreate"},
    {component::messages::dobwd_create_zero, "DobwdCreate cannot be 0"},
    {component::messages::dobwd_create_greater, "DobwdCreate cannot be greater than WdminCreate"},
    {component::messages::wdmin_close_less, "WdminClose cannot be less than DobwdClose"},
    {component::messages::dobwd_close_zero, "DobwdClose cannot be 0"},
    {component::messages::dobwd_close_greater, "DobwdClose cannot be greater than WdminClose"},
    {component::messages::dobyg_create_zero, "DobygCreate cannot be 0"},
    {component::messages::dobyg_close_zero, "DobygClose cannot be 0"},
    {component::messages::file_namerastr_empty, "FileNamerastr cannot be empty"},
    {component::messages::file_namesize_empty, "FileNamesize cannot be empty"},
}};

}  // namespace

std::string english_refusal(const std::string& message) {
  for (const Translation& translation : kTranslations) {
    // The whole Windows-1251 text must match byte for byte, so the lookup needs the message as it
    // was before conversion to UTF-8.
    if (translation.message == message) return std::string(translation.english);
  }
  return {};
}

std::string refusal_lines(const std::string& message) {
  std::string lines = host::cp1251_to_utf8(message);
  const std::string english = english_refusal(message);
  if (!english.empty()) lines += "\n" + english;
  return lines;
}

void report_refused_values(const std::function<void()>& action) {
  std::string messages;
  {
    // The recorder must exist before the action runs, and its calls are gathered into `messages`
    // before the block ends and destroys it. An exception from the action leaves at once, and the
    // messages recorded so far are then not reported.
    host::MessageDlgRecorder recorder;
    action();
    for (const host::MessageDlgCall& call : recorder.calls()) {
      if (!messages.empty()) messages += '\n';
      messages += refusal_lines(call.message);
    }
  }
  if (!messages.empty()) throw usage_error(messages);
}

}  // namespace tools::common
