/*
 * Packs a form's width and height into the size file's four bytes, decodes single fields, and
 * compares decoded values with a form's size.
 */
#include "effect/store/size_file.h"

#include "platform/machine/little_endian.h"

namespace effect::store {

SizeField size_field(std::int32_t value) {
  // Negative values wrap: -1 is stored as FF FF and reads back as 65535.
  return platform::machine::le16_bytes(
      static_cast<std::uint16_t>(static_cast<std::uint32_t>(value) & 0xFFFFu));
}

std::uint16_t size_field_value(const SizeField& field) {
  return platform::machine::load_le16(field.data());
}

std::array<std::uint8_t, 2 * size_field_bytes> size_file_bytes(std::int32_t width,
                                                               std::int32_t height) {
  const SizeField w = size_field(width);
  const SizeField h = size_field(height);
  return {w[0], w[1], h[0], h[1]};
}

bool stored_size_matches(std::uint16_t stored_width, std::uint16_t stored_height,
                         std::int32_t width, std::int32_t height) {
  // Widened fields lie in 0 to 65535, so a negative size never matches.
  return width == static_cast<std::int32_t>(stored_width) &&
         height == static_cast<std::int32_t>(stored_height);
}

}  // namespace effect::store
