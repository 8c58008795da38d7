// Animation: where `twirlix render --out` puts the screens it takes, frame by frame, to write
// them at the end: an animated GIF (gif_writer.h) or a lossless animated WebP (webp_writer.h).
#pragma once

#include <memory>
#include <string>

#include "platform/surface.h"

namespace twirlix_tool {

class Animation {
 public:
  virtual ~Animation() = default;

  // `screen` must have the animation's size; `delay` is in hundredths of a second. A frame equal
  // to the one before only lengthens it.
  virtual void add_frame(const platform::Surface& screen, int delay) = 0;

  // Gives the number of images written. Throws ToolError when the file cannot be written; a
  // partly written file is removed.
  virtual int write(const std::string& path) const = 0;
};

// The animation `path` asks for: a WebP when the name ends in ".webp" (in any case), else a GIF.
std::unique_ptr<Animation> make_animation(const std::string& path, int width, int height);

}  // namespace twirlix_tool
