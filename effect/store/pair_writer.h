// The stored pair written: the form's rectangle as the screen shows it, run-length encoded into
// the raster file, and the form's size into the size file.
#pragma once

#include "effect/api.h"
#include "effect/inputs.h"

namespace effect::store {

// Creates both files, writes the size, then captures and encodes the picture; the pair changes as
// one, and only when both files were whole and the picture was taken: without a raster file the
// picture is not taken, and a capture that did not happen (the display lost) keeps the old pair.
// An old file stays as it is until the new one takes its place whole.
TWIRLIX_EFFECT_API void write_pair(const PairNames& names, const FormRect& form);

}  // namespace effect::store
