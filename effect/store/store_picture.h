// The stored pair written: the form's rectangle as the screen shows it, run-length encoded into
// the raster file, and the form's size into the size file.
#pragma once

#include "effect/api.h"
#include "effect/effect_inputs.h"

namespace effect {

// Creates (or cuts to length 0) both files, writes the size, then captures and encodes the
// picture. Without a raster file the picture is not taken.
TWIRLIX_EFFECT_API void store_picture(const StoredNames& names, const FormRect& form);

}  // namespace effect
