#include <gtest/gtest.h>

#include <string>

#include "host/text/cp1251.h"

namespace {

using host::cp1251_to_utf8;
using host::utf8_to_cp1251;

TEST(Cp1251, EveryMappedByteSurvivesARoundTrip) {
  for (int b = 0; b < 256; ++b) {
    if (b == 0x98) continue;
    const std::string byte(1, static_cast<char>(b));
    SCOPED_TRACE(b);
    EXPECT_NE(host::cp1251_to_unicode(static_cast<unsigned char>(b)), host::replacement_character);
    EXPECT_EQ(utf8_to_cp1251(cp1251_to_utf8(byte)), byte);
  }
}

TEST(Cp1251, KnownCharacters) {
  struct Case {
    unsigned char byte;
    char32_t code_point;
  };
  const Case cases[] = {{0x41, U'A'},      {0xC0, U'\u0410'}, {0xDF, U'\u042F'}, {0xE0, U'\u0430'},
                        {0xFF, U'\u044F'}, {0xA8, U'\u0401'}, {0xB8, U'\u0451'}, {0xB9, U'\u2116'},
                        {0x88, U'\u20AC'}, {0x80, U'\u0402'}, {0xA0, U'\u00A0'}, {0x96, U'\u2013'},
                        {0xA5, U'\u0490'}, {0xBF, U'\u0457'}, {0x98, U'\uFFFD'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(host::cp1251_to_unicode(c.byte), c.code_point);
  }
  EXPECT_EQ(cp1251_to_utf8("\xD1\xE2\xEE\xE9\xF1\xF2\xE2\xEE"),
            reinterpret_cast<const char*>(u8"Свойство"));
}

TEST(Cp1251, TheUnmappedByteBecomesTheReplacementCharacterThenAQuestionMark) {
  EXPECT_EQ(cp1251_to_utf8("a\x98z"), "a\xEF\xBF\xBDz");
  EXPECT_EQ(utf8_to_cp1251(cp1251_to_utf8("a\x98z")), "a?z");
}

TEST(Cp1251, WhatTheCodePageLacksOrMalformedUtf8BecomesAQuestionMark) {
  struct Case {
    const char* utf8;
    const char* cp1251;
  };
  const Case cases[] = {
      {"\xC3\xA9", "?"},                 // é is not in the code page
      {"\xE4\xB8\xAD", "?"},             // nor is a Chinese character
      {"\xF0\x9F\x98\x80", "?"},         // nor an emoji
      {"\x80z", "?z"},                   // a stray continuation byte
      {"\xD0", "?"},                     // a sequence cut at the end
      {"\xD0z", "?z"},                   // a sequence cut by another character
      {"\xC0\xAF", "??"},                // an overlong '/' (C0 never leads)
      {"\xE0\x80\xAF", "?"},             // an overlong sequence
      {"\xED\xA0\x80", "?"},             // a surrogate
      {"\xF4\x90\x80\x80", "?"},         // beyond U+10FFFF
      {"\xD0\x81\xD1\x91", "\xA8\xB8"},  // Ё ё
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(utf8_to_cp1251(c.utf8), c.cp1251);
  }
}

}  // namespace
