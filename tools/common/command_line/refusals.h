// What the tools say when the component or a form file refuses a value. The component shows its
// refusal with MessageDlg, in Russian and in Windows-1251; the tools record it instead, and print
// it converted to UTF-8 followed by the same refusal in English ("DobwdCreate cannot be 0"), for
// readers of either language. A message the table below does not know is printed alone.
#pragma once

#include <functional>
#include <string>

namespace tools::common {

// The English of one of the component's refusal messages (Windows-1251), or "" for another text.
std::string english_refusal(const std::string& message);

// The lines a refusal is reported with: the message in UTF-8, then its English when known.
std::string refusal_lines(const std::string& message);

// Runs `action` with MessageDlg recorded instead of shown; when anything showed a message (a
// refused value), throws ToolError (usage) holding each one's refusal_lines, in order.
void report_refused_values(const std::function<void()>& action);

}  // namespace tools::common
