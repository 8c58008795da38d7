// Loads and stores of one 24-bit pixel for the compose kernels. A pixel travels in the low three
// bytes of a 32-bit value (blue, green, red from the lowest byte up); memory is only ever touched
// through these helpers, three bytes at a time, never as a 32-bit word at a pixel's address.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace effect::compose {

inline std::uint32_t load_pixel(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16;
}

inline void store_pixel(std::uint8_t* p, std::uint32_t pixel) {
  p[0] = static_cast<std::uint8_t>(pixel);
  p[1] = static_cast<std::uint8_t>(pixel >> 8);
  p[2] = static_cast<std::uint8_t>(pixel >> 16);
}

// The pixel at p and again at its right neighbour: the six bytes p[0..5], as two stores.
inline void store_pixel_pair(std::uint8_t* p, std::uint32_t pixel) {
  if constexpr (std::endian::native == std::endian::little) {
    const std::uint64_t pair = std::uint64_t{pixel} | std::uint64_t{pixel} << 24;
    const auto low = static_cast<std::uint32_t>(pair);
    const auto high = static_cast<std::uint16_t>(pair >> 32);
    std::memcpy(p, &low, sizeof low);
    std::memcpy(p + 4, &high, sizeof high);
  } else {
    store_pixel(p, pixel);
    store_pixel(p + 3, pixel);
  }
}

}  // namespace effect::compose
