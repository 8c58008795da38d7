// The opening effect: the picture stored when a form of this size last closed grows from the
// centre of the form's rectangle while it turns, until its diagonal reaches the shorter side.
#pragma once

#include "effect/api.h"
#include "effect/effect_inputs.h"
#include "effect/frame_event.h"
#include "platform/win32.h"

namespace effect {

// Plays the opening when the stored pair holds a whole picture of the form's size and returns true;
// returns false, drawing nothing, when it does not. The decoded picture is left in a memory
// context of its own, its section selected, in `image_dc` and `image_bitmap`, for the closing
// effect; the caller owns both from then on (neither is set when there is no stored picture).
TWIRLIX_EFFECT_API bool play_opening(const StoredNames& names, const FormRect& form,
                                     const EffectSettings& settings, const FrameListener& listener,
                                     platform::HDC& image_dc, platform::HBITMAP& image_bitmap);

}  // namespace effect
