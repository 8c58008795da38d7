// The stored pair written: the form's rectangle as the screen shows it, run-length encoded into
// the raster file, and the form's size into the size file.
#pragma once

#include "effect/api.h"
#include "effect/inputs.h"

namespace effect::store {

// Creates (or cuts to length 0) both files, writes the size, then captures and encodes the
// picture. Without a raster file the picture is not taken.
TWIRLIX_EFFECT_API void write_pair(const PairNames& names, const FormRect& form);

}  // namespace effect::store
