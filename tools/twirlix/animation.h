// Animation: where `twirlix render --out` puts the screens it takes, frame by frame, to write
// them at the end: an animated GIF (gif_writer.h) or a lossless animated WebP (webp_writer.h).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/display.h"
#include "platform/surface.h"

namespace twirlix_tool {

class Animation {
 public:
  virtual ~Animation() = default;

  // `screen` must have the animation's size; `delay` is in hundredths of a second. `changed` is
  // the smallest rectangle holding every pixel in which `screen` differs from the screen of the
  // frame before (ignored for the first frame), nothing when it does not differ: then the frame
  // only lengthens the one before. The caller knows it already (it keeps the screen up to date in
  // place), so no animation needs a copy of the last screen to find it.
  virtual void add_frame(const platform::Surface& screen, std::optional<platform::Rect> changed,
                         int delay) = 0;
  // Adds to the last frame's delay: a frame is given before the pause after it is known.
  virtual void lengthen_last(int delay) = 0;

  // Gives the number of images written. Throws ToolError when the file cannot be written; a
  // partly written file is removed.
  virtual int write(const std::string& path) const = 0;
};

// The animation `path` asks for: a WebP when the name ends in ".webp" (in any case), else a GIF.
std::unique_ptr<Animation> make_animation(const std::string& path, int width, int height);

}  // namespace twirlix_tool
