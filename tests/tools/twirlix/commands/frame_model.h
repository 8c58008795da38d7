// An independent picture of what the screen shows after a frame that is not turned (angle 0, or
// so small that every position rounds as at 0), worked out from what the parts of the system
// promise rather than from their code:
// - the stored image is the form as the screen showed it at its close, with its bottom row black
//   (the capture's scan-line window leaves that row out) and black where the form lay off the
//   screen;
// - the frame is the stored image scaled to w × q, pixel (x, y) taken from source pixel
//   (⌊(2x + 1)·W / 2w⌋, ⌊(2y + 1)·H / 2q⌋), its bottom row black for the same reason;
// - frame pixel (i, j) lands at column i − w div 2 + W div 2, row j − q div 2 + H div 2 of the
//   form's rectangle, and again one column to its right, later pixels winning;
// - the four rows from the form's second-lowest row down show the screen as it was before the
//   first frame: the desktop.
#pragma once

#include "platform/surface.h"

namespace tools_test {

struct FormPlace {
  int left = 0;
  int top = 0;
};

platform::Surface expected_unturned_frame(const platform::Surface& desktop,
                                          const platform::Surface& form, FormPlace at, int w,
                                          int q);

// The desktop with the form shown over it (clipped to the screen).
platform::Surface desktop_with_form(const platform::Surface& desktop, const platform::Surface& form,
                                    FormPlace at);

// The count of pixels outside the form's rectangle (and the two rows below it) where two
// screens differ.
int differences_outside_form(const platform::Surface& a, const platform::Surface& b,
                             const platform::Surface& form, FormPlace at);

}  // namespace tools_test
