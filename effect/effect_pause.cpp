/*
 * Blocks the calling thread in Sleep; 4294967295 becomes a 10000 ms request.
 */
#include "effect/effect_pause.h"

#include <algorithm>

#include "platform/win32.h"

namespace effect {

void effect_pause(std::uint32_t milliseconds) {
  platform::Sleep(std::min(milliseconds, kLongestPause));
}

}  // namespace effect
