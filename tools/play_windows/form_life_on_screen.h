// One showing of a form with a TTwirlix on the real screen, as an application runs it:
// Rotate_Create before the window shows, the form shown and its messages pumped while a person
// looks at it, Rotate_Closes as it closes. Says how many frames each effect drew.
#pragma once

#include "tools/play_windows/options.h"

namespace tools::play_windows {

struct ShowingReport {
  int opening_frames = 0;
  int closing_frames = 0;
  bool stored = false;  // the showing wrote the stored pair (no picture of that size was held)
};

ShowingReport play_showing(const PlayOptions& options);

}  // namespace tools::play_windows
