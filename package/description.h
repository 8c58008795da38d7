// The package's description, "Компонент TTwirlix", in the two forms the package carries it: the
// "DESCRIPTION" resource holds it in 16-bit characters (UTF-16, little-endian, with a terminating
// zero), the package options in code page 1251 (zero-terminated). Both are made at compile time
// from the one text below.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace twirlix_package {

inline constexpr std::u16string_view description = u"Компонент TTwirlix";

namespace detail {

// The Windows-1251 byte of a character of the description: ASCII as it is, the basic Cyrillic
// letters А…я at 0xC0…0xFF. Anything else stops the compilation.
constexpr char cp1251_byte(char16_t c) {
  if (c < 0x80) return static_cast<char>(c);
  if (c >= u'А' && c <= u'я') return static_cast<char>(0xC0 + (c - u'А'));
  throw "the description holds a character this table does not convert";
}

}  // namespace detail

inline constexpr auto description_cp1251 = [] {
  std::array<char, description.size() + 1> bytes{};
  for (std::size_t i = 0; i < description.size(); ++i)
    bytes[i] = detail::cp1251_byte(description[i]);
  return bytes;
}();

inline constexpr auto description_utf16le = [] {
  std::array<unsigned char, 2 * (description.size() + 1)> bytes{};
  for (std::size_t i = 0; i < description.size(); ++i) {
    bytes[2 * i] = static_cast<unsigned char>(description[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<unsigned char>(description[i] >> 8);
  }
  return bytes;
}();

}  // namespace twirlix_package
