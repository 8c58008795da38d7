// The opening effect: the picture in the stored pair, written when a form of this size last
// closed, grows from the centre of the form's rectangle while it turns, until its diagonal
// reaches the shorter side.
#pragma once

#include "effect/api.h"
#include "effect/frame_event.h"
#include "effect/handle_guard.h"
#include "effect/inputs.h"

namespace effect {

// Plays the opening when the stored pair holds a picture of the form's size and returns true;
// returns false, drawing nothing, when it does not. The decoded picture is left in a memory
// context of its own, its section selected, in `image_dc` and `image_bitmap`, for the closing
// effect; the caller owns both from then on (neither is set when there is no stored pair).
TWIRLIX_EFFECT_API bool play_opening(const PairNames& names, const FormRect& form,
                                     const EffectSettings& settings, const FrameListener& listener,
                                     OwnedDC& image_dc, OwnedBitmap& image_bitmap);

}  // namespace effect
