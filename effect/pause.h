// The pause after a frame, as long as the property asks, with one exception: 4294967295 is the
// system's wait-forever value, on which Sleep would never return and the effect would stop for
// good. It becomes the longest pause that ends; every other value is kept as given.
#pragma once

#include <cstdint>

#include "effect/api.h"

namespace effect {

constexpr std::uint32_t kWaitForever = 0xFFFFFFFFu;
constexpr std::uint32_t kLongestEndingPause = kWaitForever - 1;  // milliseconds, about 49.7 days

// The pause that `milliseconds` gives: the value itself, or kLongestEndingPause for kWaitForever.
constexpr std::uint32_t pause_length(std::uint32_t milliseconds) {
  return milliseconds == kWaitForever ? kLongestEndingPause : milliseconds;
}

TWIRLIX_EFFECT_API void effect_pause(std::uint32_t milliseconds);

}  // namespace effect
