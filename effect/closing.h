// The closing effect: the picture held since the opening shrinks about the centre of the form's
// rectangle while it turns back, until its width is down to the last width; then the rectangle
// shows again what lay behind the form.
#pragma once

#include <cstdint>

#include "effect/api.h"
#include "effect/frame_event.h"
#include "effect/inputs.h"
#include "platform/win32.h"

namespace effect {

// Plays the closing from the picture of `image_width` × `image_height` held in `image_dc`, which
// stays the caller's to release.
TWIRLIX_EFFECT_API void play_closing(const FormRect& form, const EffectSettings& settings,
                                     const FrameListener& listener, platform::HDC image_dc,
                                     std::uint16_t image_width, std::uint16_t image_height);

}  // namespace effect
