// Property values as a form file writes them (UTF-8 text):
//   UInt16, Int32, UInt32: decimal, with '-' for a negative Int32 (42, -5);
//   Double: 17 significant digits as "%.17g" writes them (0.10000000000000001), which read back
//           exactly; also nan, inf and -inf;
//   String: quoted with ' and a quote doubled ('it''s'); a control character goes outside the
//           quotes as #code ('a'#10'b'). Text is converted between Windows-1251 (the value) and
//           UTF-8 (the file); a character the code page lacks reads as '?'.
// Reading and writing are locale-independent.
#pragma once

#include <string>
#include <string_view>

#include "host/objects/published_property.h"

namespace host {

std::string format_literal(const PropertyValue& value);

// Raises std::invalid_argument, saying what is wrong, for a literal that is not a value of that
// kind (wrong syntax, out of the kind's range, text after the value).
PropertyValue parse_literal(PropertyKind kind, std::string_view literal);

}  // namespace host
