// The built-in sample form: a picture of a classic window's whole outer rectangle (border,
// caption bar with an icon, a title and three caption buttons, and a client area with a logo, a
// text box, a check box, a progress bar and two buttons), drawn by our own code at any size, the
// same on every machine. Small sizes keep the layout and lose what does not fit.
#pragma once

#include "platform/surface.h"

namespace tools::twirlix {

// Below this on either side the form is a plain grey face.
constexpr int kMinSampleSide = 8;

platform::Surface draw_sample_form(int width, int height);

}  // namespace tools::twirlix
