/*
 * Converts property values to form file literals and back. format_literal picks a formatter by the
 * type the variant holds, while parse_literal picks a parser and its range by the kind it is
 * given. Quotes and character codes are handled on UTF-8 text, so the code page conversion comes
 * first in writing and last in reading.
 */
#include "host/formfile/property_literal.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <system_error>

#include "host/text/cp1251.h"

namespace host {
namespace {

bool is_control(unsigned char c) {
  return c < 0x20 || c == 0x7F;
}

// The result is a run of quoted stretches and bare codes; set_quoted writes a quote only when the
// state changes. A tab followed by x gives #9'x': the tab needs no quote, x opens one and the end
// closes it.
std::string format_string(std::string_view cp1251) {
  const std::string utf8 = cp1251_to_utf8(cp1251);
  std::string out;
  bool quoted = false;
  const auto set_quoted = [&](bool want) {
    if (quoted != want) out.push_back('\'');
    quoted = want;
  };
  // Going byte by byte is enough: every byte of a multi-byte UTF-8 character is 0x80 or above, so
  // none passes for a control character or a quote.
  for (const char c : utf8) {
    if (is_control(static_cast<unsigned char>(c))) {
      set_quoted(false);
      out += '#' + std::to_string(static_cast<unsigned char>(c));
      continue;
    }
    set_quoted(true);
    out.push_back(c);
    if (c == '\'') out.push_back('\'');
  }
  // No character means no quote was written either, and parse_string refuses an empty literal, so
  // the pair is written here.
  if (out.empty()) return "''";
  set_quoted(false);
  return out;
}

std::string format_double(double value) {
  // The longest result has 24 characters (sign, 17 digits, point, e-308), so the conversion cannot
  // run out of room and its error code needs no test.
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17);
  return std::string(buffer, result.ptr);
}

// One overload for each stored type; std::visit does not compile if a type in the variant has no
// overload to take it.
struct FormatVisitor {
  std::string operator()(std::uint16_t v) const { return std::to_string(v); }
  std::string operator()(std::int32_t v) const { return std::to_string(v); }
  std::string operator()(double v) const { return format_double(v); }
  std::string operator()(std::uint32_t v) const { return std::to_string(v); }
  std::string operator()(const std::string& v) const { return format_string(v); }
};

std::int64_t parse_integer(std::string_view literal, std::int64_t low, std::int64_t high) {
  const bool digits_only =
      !literal.empty() && literal.find_first_not_of("-0123456789") == std::string_view::npos;
  std::int64_t value = 0;
  const auto result = std::from_chars(literal.data(), literal.data() + literal.size(), value);
  // On overflow from_chars still moves past all the digits, so 99999999999999999999 passes this
  // test and is reported below as out of range.
  if (!digits_only || result.ec == std::errc::invalid_argument ||
      result.ptr != literal.data() + literal.size())
    throw std::invalid_argument("'" + std::string(literal) + "' is not an integer");
  // An overflow leaves value at 0, which could lie within low..high, so the error code has to be
  // tested as well.
  if (result.ec == std::errc::result_out_of_range || value < low || value > high)
    throw std::invalid_argument(std::string(literal) + " is out of the range " +
                                std::to_string(low) + ".." + std::to_string(high));
  return value;
}

double parse_double(std::string_view literal) {
  double value = 0;
  // from_chars also takes the nan and inf that format_double can write. A literal such as 1e999 is
  // refused as out of range instead of becoming inf.
  const auto result = std::from_chars(literal.data(), literal.data() + literal.size(), value);
  if (literal.empty() || result.ec == std::errc::invalid_argument ||
      result.ptr != literal.data() + literal.size())
    throw std::invalid_argument("'" + std::string(literal) + "' is not a number");
  if (result.ec == std::errc::result_out_of_range)
    throw std::invalid_argument(std::string(literal) + " is out of the range of a double");
  return value;
}

// 'text' and #code parts, one after the other with nothing between them.
std::string parse_string(std::string_view literal) {
  std::string utf8;
  std::size_t i = 0;
  if (literal.empty()) throw std::invalid_argument("a text value must be quoted");
  while (i < literal.size()) {
    if (literal[i] == '\'') {
      // A doubled quote stands for one quote and a single one ends the part. In '''' the first
      // opens, the next two add one quote to the text and the last closes.
      for (++i;; ++i) {
        if (i >= literal.size()) throw std::invalid_argument("the text has no closing quote");
        if (literal[i] == '\'') {
          if (i + 1 < literal.size() && literal[i + 1] == '\'') {
            utf8.push_back('\'');
            ++i;
            continue;
          }
          ++i;
          break;
        }
        utf8.push_back(literal[i]);
      }
    } else if (literal[i] == '#') {
      const std::size_t start = ++i;
      while (i < literal.size() && literal[i] >= '0' && literal[i] <= '9') ++i;
      // The highest code, 0x10FFFF, is 1114111, so seven digits are enough; 1114112 gets past this
      // test and fails the range test below.
      if (i == start || i - start > 7)
        throw std::invalid_argument("# must be followed by a character code");
      const auto code = parse_integer(literal.substr(start, i - start), 0, 0x10FFFF);
      // The number is a Unicode code point, not a code page byte: #1046 is the Cyrillic letter
      // U+0416.
      append_utf8(utf8, static_cast<char32_t>(code));
    } else {
      throw std::invalid_argument("unexpected '" + std::string(1, literal[i]) +
                                  "' in a text value (texts are quoted with ')");
    }
  }
  return utf8_to_cp1251(utf8);
}

}  // namespace

std::string format_literal(const PropertyValue& value) {
  return std::visit(FormatVisitor{}, value);
}

PropertyValue parse_literal(PropertyKind kind, std::string_view literal) {
  switch (kind) {
    case PropertyKind::UInt16:
      // The range is tested before the cast, so 65536 raises instead of wrapping to 0.
      return static_cast<std::uint16_t>(parse_integer(literal, 0, 0xFFFF));
    case PropertyKind::Int32:
      return static_cast<std::int32_t>(parse_integer(literal,
                                                     std::numeric_limits<std::int32_t>::min(),
                                                     std::numeric_limits<std::int32_t>::max()));
    case PropertyKind::Double:
      return parse_double(literal);
    case PropertyKind::UInt32:
      return static_cast<std::uint32_t>(parse_integer(literal, 0, 0xFFFFFFFF));
    case PropertyKind::String:
      return parse_string(literal);
  }
  throw std::invalid_argument("unknown property kind");
}

}  // namespace host
