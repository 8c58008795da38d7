/*
 * Converts property values between the variant the component's properties use and what C callers
 * pass: text, 64-bit integers and doubles. On the way in, the property's kind selects the checks,
 * and a number is narrowed to its exact type only after passing them. On the way out, the type
 * held in the variant decides. Nothing here keeps state or touches the component, so a Failure
 * thrown during conversion leaves the property unchanged.
 */
#include "capi/property_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "capi/boundary.h"
#include "host/text/cp1251.h"

namespace capi {
namespace {

// Both ends are included. 64 bits hold the signed and the unsigned 32-bit limits alike, so one
// signed comparison serves every integer kind.
struct Range {
  std::int64_t low;
  std::int64_t high;
};

Range range_of(host::PropertyKind kind) {
  switch (kind) {
    case host::PropertyKind::UInt16:
      return {0, std::numeric_limits<std::uint16_t>::max()};
    case host::PropertyKind::Int32:
      return {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};
    case host::PropertyKind::UInt32:
      return {0, std::numeric_limits<std::uint32_t>::max()};
    default:
      // With low above high, no number passes the range tests, so a kind without a range is
      // refused instead of slipping through.
      return {0, -1};  // no integer kind
  }
}

// Being noreturn, it lets callers carry on after the check as if the value were good, with no
// return of their own.
[[noreturn]] void bad_value(const host::PublishedProperty& property, const std::string& why) {
  throw Failure(TWIRLIX_BAD_VALUE, property.name + " takes " + why);
}

// Double and String are answered before range_of is asked, since it would describe them as "from 0
// to -1".
std::string what_it_takes(const host::PublishedProperty& property) {
  if (property.kind == host::PropertyKind::Double) return "a real number";
  if (property.kind == host::PropertyKind::String) return "text";
  const Range range = range_of(property.kind);
  return "a whole number from " + std::to_string(range.low) + " to " + std::to_string(range.high);
}

// The caller must have checked the range: the casts wrap silently, and 65537 would become 1 as a
// 16-bit value.
host::PropertyValue integer_value(host::PropertyKind kind, std::int64_t value) {
  switch (kind) {
    case host::PropertyKind::UInt16:
      return static_cast<std::uint16_t>(value);
    case host::PropertyKind::Int32:
      return static_cast<std::int32_t>(value);
    default:
      return static_cast<std::uint32_t>(value);
  }
}

// from_chars ignores the locale, so "0.1" reads the same where the decimal mark is a comma. It
// stops at the first character it can't use, hence the test that it reached the end: "0.1x" is
// refused.
host::PropertyValue parse_real(const host::PublishedProperty& property, std::string_view text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // A value too large for a double is refused rather than taken as infinity.
  if (text.empty() || error != std::errc() || stop != end)
    bad_value(property, what_it_takes(property) + ", not '" + std::string(text) + "'");
  return value;
}

host::PropertyValue parse_text(const host::PublishedProperty& property, std::string_view text) {
  std::string converted = host::utf8_to_cp1251(text);
  // Converting back and comparing reveals any character lost on the way, whatever the conversion
  // put in its place.
  if (host::cp1251_to_utf8(converted) != text)
    bad_value(property,
              "text in Windows-1251, which lacks characters of '" + std::string(text) + "'");
  return converted;
}

}  // namespace

host::PropertyValue parse_value(const host::PublishedProperty& property, std::string_view text) {
  if (property.kind == host::PropertyKind::Double) return parse_real(property, text);
  if (property.kind == host::PropertyKind::String) return parse_text(property, text);
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  const Range range = range_of(property.kind);
  // A failed parse leaves value at 0, which lies inside every integer range, so the range test
  // alone would not notice it. "-5" for an unsigned kind parses well and fails at the low end.
  if (text.empty() || error != std::errc() || stop != end || value < range.low ||
      value > range.high)
    bad_value(property, what_it_takes(property) + ", not '" + std::string(text) + "'");
  return integer_value(property.kind, value);
}

host::PropertyValue from_integer(const host::PublishedProperty& property, std::int64_t value) {
  // Exact up to 2^53 in magnitude; larger integers may be rounded to the nearest double.
  if (property.kind == host::PropertyKind::Double) return static_cast<double>(value);
  const Range range = range_of(property.kind);
  if (property.kind == host::PropertyKind::String || value < range.low || value > range.high)
    bad_value(property, what_it_takes(property) + ", not " + std::to_string(value));
  return integer_value(property.kind, value);
}

host::PropertyValue from_real(const host::PublishedProperty& property, double value) {
  if (property.kind != host::PropertyKind::Double) {
    const Range range = range_of(property.kind);
    // The range test must come before the cast below, because casting a double that doesn't fit in
    // 64 bits is undefined. The 32-bit limits are exact as doubles, so the ends themselves are
    // accepted.
    const bool whole = std::isfinite(value) && std::trunc(value) == value &&
                       value >= static_cast<double>(range.low) &&
                       value <= static_cast<double>(range.high);
    if (!whole) bad_value(property, what_it_takes(property));
    return from_integer(property, static_cast<std::int64_t>(value));
  }
  // A real property takes any double at this point, NaN included; SetDobygCreate and SetDobygClose
  // refuse NaN themselves.
  return value;
}

std::string format_value(const host::PropertyValue& value) {
  if (const std::string* text = std::get_if<std::string>(&value))
    return host::cp1251_to_utf8(*text);
  if (const double* real = std::get_if<double>(&value)) {
    char buffer[64];
    // Without a precision, to_chars writes the shortest text that reads back the same, at most 24
    // characters, so the buffer can't run out. It adds no terminating zero; result.ptr marks the
    // end.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, *real);
    return std::string(buffer, result.ptr);
  }
  return std::visit(
      [](const auto& number) -> std::string {
        // The visitor is compiled for each type the variant can hold, and to_string has no form
        // for a string. Strings and doubles have already returned above.
        if constexpr (std::is_integral_v<std::remove_cvref_t<decltype(number)>>)
          return std::to_string(number);
        else
          return {};
      },
      value);
}

// A double is refused even when whole, so a real property set through from_integer can't be read
// back here.
std::int64_t to_integer(const host::PublishedProperty& property, const host::PropertyValue& value) {
  return std::visit(
      [&](const auto& held) -> std::int64_t {
        using T = std::remove_cvref_t<decltype(held)>;
        if constexpr (std::is_integral_v<T>)
          return static_cast<std::int64_t>(held);
        else
          throw Failure(TWIRLIX_BAD_VALUE,
                        property.name + " holds " + what_it_takes(property) + ", no integer");
      },
      value);
}

// Integers of 16 and 32 bits convert to double without rounding.
double to_real(const host::PublishedProperty& property, const host::PropertyValue& value) {
  return std::visit(
      [&](const auto& held) -> double {
        using T = std::remove_cvref_t<decltype(held)>;
        if constexpr (std::is_arithmetic_v<T>)
          return static_cast<double>(held);
        else
          throw Failure(TWIRLIX_BAD_VALUE, property.name + " holds text, no number");
      },
      value);
}

}  // namespace capi
