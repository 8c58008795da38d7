// Identifiers as the host library's streaming sees them: names of classes, components and
// properties. They are ASCII letters, digits and underscores, not starting with a digit, and
// compare without regard to ASCII case, as the host language's identifiers do.
#pragma once

#include <string>
#include <string_view>

#include "host/api.h"

namespace host {

TWIRLIX_HOST_API bool is_identifier(std::string_view text);
TWIRLIX_HOST_API bool same_identifier(std::string_view a, std::string_view b);
// The identifier in ASCII lower case: equal keys for exactly the names same_identifier takes
// as one, for looking names up in a hash table.
TWIRLIX_HOST_API std::string identifier_key(std::string_view text);

}  // namespace host
