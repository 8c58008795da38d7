// Identifiers as the host library's streaming sees them: names of classes, components and
// properties. They are ASCII letters, digits and underscores, not starting with a digit, and
// compare without regard to ASCII case, as the host language's identifiers do.
#pragma once

#include <string_view>

namespace host {

bool is_identifier(std::string_view text);
bool same_identifier(std::string_view a, std::string_view b);

}  // namespace host
