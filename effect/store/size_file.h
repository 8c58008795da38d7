// The size file of the stored pair: the form's width, then its height, each as the low 16 bits of
// the value in a little-endian unsigned field; 4 bytes, no signature. It is the only record of the
// picture's size, so the pair is used only when both fields equal the form's size.
#pragma once

#include <array>
#include <cstdint>

namespace effect::store {

inline constexpr std::size_t size_field_bytes = 2;
using SizeField = std::array<std::uint8_t, size_field_bytes>;

// The low 16 bits of `value`, little-endian: what one field of the size file holds.
SizeField size_field(std::int32_t value);
std::uint16_t size_field_value(const SizeField& field);

// The whole file: size_field(width), then size_field(height).
std::array<std::uint8_t, 2 * size_field_bytes> size_file_bytes(std::int32_t width,
                                                               std::int32_t height);

// The stored fields are widened without sign and compared with the form's size as 32-bit values,
// so a form 70000 wide never matches the 4464 its field holds.
bool stored_size_matches(std::uint16_t stored_width, std::uint16_t stored_height,
                         std::int32_t width, std::int32_t height);

}  // namespace effect::store
