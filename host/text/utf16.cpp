/*
 * Turns UTF-16 into UTF-8. The byte version first assembles little-endian units and passes them to
 * utf16_to_utf8, which joins surrogate pairs and writes each code point through append_utf8.
 */
#include "host/text/utf16.h"

#include "host/text/cp1251.h"

namespace host {
namespace {

bool is_high_surrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool is_low_surrogate(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

std::string utf16_to_utf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size() && text[i] != 0; ++i) {
    const char16_t unit = text[i];
    if (is_high_surrogate(unit) && i + 1 < text.size() && is_low_surrogate(text[i + 1])) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. The extra step below skips the
      // low half, which would otherwise count as unpaired.
      append_utf8(out, 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else if (is_high_surrogate(unit) || is_low_surrogate(unit)) {
      append_utf8(out, replacement_character);
    } else {
      append_utf8(out, unit);
    }
  }
  return out;
}

std::string utf16le_to_utf8(std::span<const unsigned char> bytes) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto unit = static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
    // Returning here also bypasses the odd-byte check, so nothing after the terminator shows.
    if (unit == 0) return utf16_to_utf8(units);
    units.push_back(unit);
  }
  std::string out = utf16_to_utf8(units);
  if (bytes.size() % 2 != 0) append_utf8(out, replacement_character);
  return out;
}

}  // namespace host
