// Published property values as C callers write them: decimal integers ("8", "-5"; no sign for
// the unsigned kinds, no spaces, nothing after), reals as C's strtod reads them in the "C"
// locale ("0.1", "-1e-3", "nan", "inf"), and text as UTF-8, held by the component in
// Windows-1251. Formatting gives the shortest text that reads back to the same value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/objects/published_property.h"

namespace capi {

// Throw Failure (TWIRLIX_BAD_VALUE), naming the property, for text that is no value of its kind
// (or a number out of its range, or a character Windows-1251 lacks).
host::PropertyValue parse_value(const host::PublishedProperty& property, std::string_view text);
host::PropertyValue from_integer(const host::PublishedProperty& property, std::int64_t value);
host::PropertyValue from_real(const host::PublishedProperty& property, double value);

std::string format_value(const host::PropertyValue& value);  // UTF-8
// Throw Failure (TWIRLIX_BAD_VALUE) for a value of a kind that is no integer (or no number).
std::int64_t to_integer(const host::PublishedProperty& property, const host::PropertyValue& value);
double to_real(const host::PublishedProperty& property, const host::PropertyValue& value);

}  // namespace capi
