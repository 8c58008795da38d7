/*
 * Sleeps through pause_length, so even the wait-forever value ends.
 */
#include "effect/pause.h"

#include "platform/win32.h"

namespace effect {

void effect_pause(std::uint32_t milliseconds) {
  platform::Sleep(pause_length(milliseconds));
}

}  // namespace effect
