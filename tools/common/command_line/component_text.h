// Text given on the command line (UTF-8) as the component holds it: Windows-1251.
#pragma once

#include <string>

namespace tools::common {

// `utf8` in the Windows-1251 code page; throws ToolError (usage) naming `option` when it holds a
// character the code page lacks.
std::string to_component_text(const std::string& utf8, const std::string& option);

}  // namespace tools::common
