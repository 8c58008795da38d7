// GifAnimation: an animated GIF of a screen, built frame by frame and written at the end with
// giflib. Each frame is the whole screen as it stood; only the rectangle that changed since the
// frame before is stored and encoded, and pixels inside it that did not change are transparent,
// so a small effect on a large desktop stays small. All frames share one palette (see
// quantizer.h). The animation loops forever.
//
// Delays are in hundredths of a second. Browsers show delays below 2 as 10, so a shorter delay is
// raised to 2; the longest delay a GIF holds is 65535.
#pragma once

#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/surface.h"
#include "tools/twirlix/animation.h"

namespace twirlix_tool {

constexpr int kMinGifDelay = 2;
constexpr int kMaxGifDelay = 65535;

class GifAnimation : public Animation {
 public:
  GifAnimation(int width, int height);

  // `screen` must have the animation's size. A frame equal to the one before only lengthens it.
  void add_frame(const platform::Surface& screen, int delay) override;
  int frame_count() const { return static_cast<int>(frames_.size()); }

  // Gives the number of images written (frames that the palette made alike are joined). Throws
  // ToolError when the file cannot be written, and then leaves whatever was at `path` as it was
  // (see tools/common/replacing_file.h).
  int write(const std::string& path) const override;

 private:
  struct Frame {
    platform::Rect area;
    platform::Surface pixels;  // the screen inside `area`
    int delay = 0;
  };

  int width_;
  int height_;
  std::vector<Frame> frames_;
  platform::Surface last_;  // the screen as the last frame left it
};

// Hundredths of a second for a pause in milliseconds, rounded to the nearest and kept within what
// a GIF can show well.
int gif_delay(unsigned long long milliseconds);

}  // namespace twirlix_tool
