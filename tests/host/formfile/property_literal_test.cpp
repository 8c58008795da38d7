/*
 * Converts property values to their form file literals and back. The parser is told which kind to
 * expect and refuses anything that does not fit it. Strings are Windows-1251 in memory and UTF-8
 * in the literal, and doubles must survive the round trip bit for bit.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "host/formfile/property_literal.h"

namespace {

using host::format_literal;
using host::parse_literal;
using host::PropertyKind;
using host::PropertyValue;

TEST(PropertyLiteral, WritesEachKindAsAFormFileDoes) {
  struct Case {
    PropertyValue value;
    const char* literal;
  };
  // Control characters leave the quotes and become codes, so a line feed between a and b gives
  // 'a'#10'b'. Doubles get as many as 17 significant digits, which is enough to restore the same
  // value.
  const Case cases[] = {
      {std::uint16_t{65535}, "65535"},
      {std::int32_t{-5}, "-5"},
      {std::uint32_t{4294967295u}, "4294967295"},
      {0.1, "0.10000000000000001"},
      {-0.0, "-0"},
      {1e-300, "1e-300"},
      {std::string("Rastr.rrr"), "'Rastr.rrr'"},
      {std::string(), "''"},
      {std::string("it's"), "'it''s'"},
      {std::string("a\nb\t"), "'a'#10'b'#9"},
      {std::string("\xD0\xE0\xF1\xF2\xF0"), reinterpret_cast<const char*>(u8"'Растр'")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.literal);
    EXPECT_EQ(format_literal(c.value), c.literal);
    // The kind has to be passed in, since a literal such as 65535 would fit several kinds.
    EXPECT_EQ(parse_literal(host::kind_of(c.value), c.literal), c.value);
  }
}

TEST(PropertyLiteral, DoublesComeBackBitForBit) {
  const double values[] = {0.1,
                           -0.1,
                           -0.0,
                           1e-300,
                           std::numeric_limits<double>::denorm_min(),
                           std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           std::nextafter(1.0, 2.0),
                           std::bit_cast<double>(std::uint64_t{0x3FB999999999999A})};
  for (const double v : values) {
    SCOPED_TRACE(format_literal(v));
    const double back = std::get<double>(parse_literal(PropertyKind::Double, format_literal(v)));
    // Compares the bits because == treats 0.0 and -0.0 as equal and would miss a lost sign.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(back), std::bit_cast<std::uint64_t>(v));
  }
  // NaN is unequal even to itself, so only its being NaN is checked.
  EXPECT_TRUE(std::isnan(
      std::get<double>(parse_literal(PropertyKind::Double, format_literal(std::nan(""))))));
}

TEST(PropertyLiteral, ReadsTextPartsAndCodesTogether) {
  // Code 39 is the apostrophe. Code 1025 is the Unicode letter Ё, which becomes the single byte A8
  // in Windows-1251.
  EXPECT_EQ(parse_literal(PropertyKind::String, "'a'#39'b'#1025"),
            PropertyValue(std::string("a'b\xA8")));
  // A character that Windows-1251 lacks becomes a question mark rather than an error.
  EXPECT_EQ(parse_literal(PropertyKind::String, "#20013"), PropertyValue(std::string("?")));
  EXPECT_EQ(parse_literal(PropertyKind::Int32, "-2147483648"),
            PropertyValue(std::int32_t{-2147483647 - 1}));
  EXPECT_EQ(parse_literal(PropertyKind::Double, "5"), PropertyValue(5.0));
}

TEST(PropertyLiteral, RefusesWhatIsNotAValueOfTheKind) {
  struct Case {
    PropertyKind kind;
    const char* literal;
  };
  // Several cases are one past a limit: 65536, 2147483648, 4294967296, and 1114112, just above the
  // last Unicode code point. 1e999 is refused rather than read as infinity. Parts of a string must
  // touch, so a space between them is an error, and an empty string must be written as two quotes,
  // not as nothing.
  const Case cases[] = {
      {PropertyKind::UInt16, "65536"},
      {PropertyKind::UInt16, "-1"},
      {PropertyKind::Int32, "2147483648"},
      {PropertyKind::Int32, "1.5"},
      {PropertyKind::Int32, "+3"},
      {PropertyKind::Int32, "0x10"},
      {PropertyKind::Int32, "12 3"},
      {PropertyKind::Int32, "1-2"},
      {PropertyKind::Int32, "99999999999999999999999"},
      {PropertyKind::UInt32, "4294967296"},
      {PropertyKind::Double, "1e999"},
      {PropertyKind::Double, "0.1x"},
      {PropertyKind::Double, ""},
      {PropertyKind::Double, "'0.1'"},
      {PropertyKind::String, "Rastr.rrr"},
      {PropertyKind::String, "'open"},
      {PropertyKind::String, "'a' 'b'"},
      {PropertyKind::String, "#"},
      {PropertyKind::String, "#1114112"},
      {PropertyKind::String, "#99999999999"},
      {PropertyKind::String, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.literal);
    EXPECT_THROW(parse_literal(c.kind, c.literal), std::invalid_argument);
  }
}

}  // namespace
