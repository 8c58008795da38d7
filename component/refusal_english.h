// The component's refusal messages in English, for callers who read no Russian.
#pragma once

#include <string>
#include <string_view>

#include "component/api.h"

namespace component {

// `message` as the component shows it (Windows-1251). A message not known here is given as
// "the component refused the value: " and the message in UTF-8.
TWIRLIX_API std::string refusal_in_english(std::string_view message);

}  // namespace component
