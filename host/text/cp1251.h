// Windows-1251 (the Cyrillic code page of Windows) to and from UTF-8.
//
// Bytes 0x00-0x7F are ASCII. The one byte without a character in the code page, 0x98, becomes
// U+FFFD. Going the other way, a character the code page lacks becomes '?', and so does each
// malformed part of the UTF-8 input (a stray continuation byte, a cut or overlong sequence, a
// surrogate or a value beyond U+10FFFF).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/api.h"

namespace host {

constexpr char32_t replacement_character = U'\uFFFD';

TWIRLIX_HOST_API char32_t cp1251_to_unicode(unsigned char byte);
TWIRLIX_HOST_API std::optional<unsigned char> unicode_to_cp1251(char32_t code_point);

TWIRLIX_HOST_API std::string cp1251_to_utf8(std::string_view text);
TWIRLIX_HOST_API std::string utf8_to_cp1251(std::string_view text);

// Appends the UTF-8 form of a code point (U+FFFD for one that is not a Unicode scalar value).
TWIRLIX_HOST_API void append_utf8(std::string& out, char32_t code_point);

}  // namespace host
