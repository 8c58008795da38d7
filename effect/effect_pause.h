// The pause after a frame. A pause is capped at kLongestPause so that no property value, the
// system's wait-forever value 4294967295 included, can stop an effect for good.
#pragma once

#include <cstdint>

namespace effect {

constexpr std::uint32_t kLongestPause = 10'000;  // milliseconds

void effect_pause(std::uint32_t milliseconds);

}  // namespace effect
