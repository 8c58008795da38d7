// UTF-16 text as resources hold it (16-bit little-endian units) to UTF-8.
//
// Decoding stops at the first zero unit, as a zero-terminated resource string ends there; without
// one it takes every unit. A surrogate without its partner and an odd byte left at the end each
// become U+FFFD.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace host {

std::string utf16le_to_utf8(std::span<const unsigned char> bytes);
std::string utf16_to_utf8(std::u16string_view text);

}  // namespace host
