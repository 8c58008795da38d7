/*
 * Converts the text to Windows-1251 and back and compares, so a character the code page lacks
 * shows as a changed round trip and is refused.
 */
#include "tools/common/command_line/component_text.h"

#include "host/text/cp1251.h"
#include "tools/common/tool_error.h"

namespace tools::common {

std::string to_component_text(const std::string& utf8, const std::string& option) {
  const std::string converted = host::utf8_to_cp1251(utf8);
  if (host::cp1251_to_utf8(converted) != utf8) {
    throw usage_error(option + ": '" + utf8 +
                      "' holds characters that Windows-1251, the component's code page, lacks");
  }
  return converted;
}

}  // namespace tools::common
