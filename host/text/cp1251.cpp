/*
 * Converts text between Windows-1251 and UTF-8 one character at a time, with a Unicode code point
 * as the middle step. Towards UTF-8, each byte goes through cp1251_to_unicode and then
 * append_utf8. The other way, decode_utf8 moves the caller's position through the input and
 * unicode_to_cp1251 finds the byte. Malformed input does not stop a conversion: it becomes U+FFFD,
 * which ends as '?' in the code page text.
 */
#include "host/text/cp1251.h"

#include <array>
#include <cstdint>

namespace host {
namespace {

// Bytes 0x80-0xBF of the code page; 0xC0-0xFF are U+0410-U+044F in order (А … я).
constexpr std::array<char16_t, 64> upper_half_start = {
    u'\u0402', u'\u0403', u'\u201A', u'\u0453', u'\u201E', u'\u2026', u'\u2020', u'\u2021',  // 80
    u'\u20AC', u'\u2030', u'\u0409', u'\u2039', u'\u040A', u'\u040C', u'\u040B', u'\u040F',  // 88
    u'\u0452', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',  // 90
    u'\uFFFD', u'\u2122', u'\u0459', u'\u203A', u'\u045A', u'\u045C', u'\u045B', u'\u045F',  // 98
    u'\u00A0', u'\u040E', u'\u045E', u'\u0408', u'\u00A4', u'\u0490', u'\u00A6', u'\u00A7',  // A0
    u'\u0401', u'\u00A9', u'\u0404', u'\u00AB', u'\u00AC', u'\u00AD', u'\u00AE', u'\u0407',  // A8
    u'\u00B0', u'\u00B1', u'\u0406', u'\u0456', u'\u0491', u'\u00B5', u'\u00B6', u'\u00B7',  // B0
    u'\u0451', u'\u2116', u'\u0454', u'\u00BB', u'\u0458', u'\u0405', u'\u0455', u'\u0457',  // B8
};

constexpr char32_t cyrillic_capital_a = U'\u0410';
constexpr char32_t cyrillic_small_ya = U'\u044F';

// Decodes one UTF-8 sequence at `pos`, advancing past it; a malformed part yields U+FFFD and
// advances by one byte (or by the valid prefix of a cut sequence).
char32_t decode_utf8(std::string_view text, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  int length = 0;
  char32_t value = 0;
  char32_t minimum = 0;
  // 0xC0 and 0xC1 could only start overlong forms and 0xF5 upwards only values beyond U+10FFFF, so
  // they fall to the last branch with the stray continuation bytes.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    ++pos;
    return replacement_character;
  }
  std::size_t i = pos + 1;
  for (int k = 1; k < length; ++k, ++i) {
    if (i >= text.size() || (byte(i) & 0xC0) != 0x80) {
      // The byte that broke the sequence is not consumed but decoded afresh: D0 41 gives U+FFFD,
      // then 'A'.
      pos = i;
      return replacement_character;
    }
    // Each continuation byte adds six bits: D0 90 gives 0x10 << 6 | 0x10 = U+0410.
    value = (value << 6) | (byte(i) & 0x3F);
  }
  pos = i;
  // The position is already past the whole sequence, so an overlong E0 80 80 yields one U+FFFD,
  // not three.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
    return replacement_character;
  return value;
}

}  // namespace

char32_t cp1251_to_unicode(unsigned char byte) {
  if (byte < 0x80) return byte;
  if (byte >= 0xC0) return cyrillic_capital_a + (byte - 0xC0);
  return upper_half_start[byte - 0x80];
}

std::optional<unsigned char> unicode_to_cp1251(char32_t code_point) {
  if (code_point < 0x80) return static_cast<unsigned char>(code_point);
  if (code_point >= cyrillic_capital_a && code_point <= cyrillic_small_ya)
    return static_cast<unsigned char>(0xC0 + (code_point - cyrillic_capital_a));
  // Must come before the search: the table holds U+FFFD in the slot of 0x98, which would otherwise
  // be returned as a real character.
  if (code_point == replacement_character) return std::nullopt;
  // The index is the distance from 0x80: U+20AC stands at index 8 and gives 0x88.
  for (std::size_t i = 0; i < upper_half_start.size(); ++i)
    if (upper_half_start[i] == code_point) return static_cast<unsigned char>(0x80 + i);
  return std::nullopt;
}

void append_utf8(std::string& out, char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = replacement_character;
  const auto put = [&](std::uint32_t b) { out.push_back(static_cast<char>(b)); };
  if (c < 0x80) {
    put(c);
  } else if (c < 0x800) {
    put(0xC0 | (c >> 6)), put(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    put(0xE0 | (c >> 12)), put(0x80 | ((c >> 6) & 0x3F)), put(0x80 | (c & 0x3F));
  } else {
    put(0xF0 | (c >> 18)), put(0x80 | ((c >> 12) & 0x3F)), put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  }
}

std::string cp1251_to_utf8(std::string_view text) {
  std::string out;
  // An estimate, not a limit: a character such as U+20AC takes three bytes, and the string then
  // grows.
  out.reserve(text.size() * 2);
  for (const char c : text) append_utf8(out, cp1251_to_unicode(static_cast<unsigned char>(c)));
  return out;
}

std::string utf8_to_cp1251(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    // decode_utf8 advances pos by at least one byte, which is what ends this loop.
    const std::optional<unsigned char> byte = unicode_to_cp1251(decode_utf8(text, pos));
    out.push_back(byte ? static_cast<char>(*byte) : '?');
  }
  return out;
}

}  // namespace host
