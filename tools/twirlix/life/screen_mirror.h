// ScreenMirror: a copy of a display's screen that `twirlix render` keeps up to date in place, row
// by row, and that tells what changed since it was last brought up to date: what the GIF stores of
// each frame and what --frames writes, in one screen of memory for the whole render.
#pragma once

#include <optional>

#include "platform/display.h"
#include "platform/surface.h"

namespace tools::twirlix {

class ScreenMirror {
 public:
  // Black until the first update.
  explicit ScreenMirror(const platform::Display& display);

  // Reads the screen. Gives the smallest rectangle holding every pixel that differs from what the
  // mirror held, or nothing when none does.
  std::optional<platform::Rect> update();
  const platform::Surface& screen() const { return screen_; }

 private:
  const platform::Display& display_;
  platform::Surface screen_;
  platform::Surface row_;
};

}  // namespace tools::twirlix
