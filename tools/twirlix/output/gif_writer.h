// GifAnimation: an animated GIF of a screen, built frame by frame and written at the end with
// giflib. Each frame is the whole screen as it stood; only the rectangle that changed since the
// frame before is stored and encoded, and pixels inside it that did not change are transparent,
// so a small effect on a large desktop stays small. All frames share one palette (see
// quantizer.h), made from the colours of every frame; until the end the frames wait in a
// temporary file, not in memory, so a long render at a large size needs no more memory than a
// short one. The animation loops forever.
//
// Delays are in hundredths of a second. Browsers show delays below 2 as 10, so a shorter delay is
// raised to 2; the longest delay a GIF holds is 65535.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/surface.h"
#include "tools/twirlix/output/animation.h"
#include "tools/twirlix/output/quantizer.h"
#include "tools/twirlix/output/spool_file.h"

namespace tools::twirlix {

constexpr int kMinGifDelay = 2;
constexpr int kMaxGifDelay = 65535;

class GifAnimation : public Animation {
 public:
  // `path` is where write() will be asked to write: the errors of the temporary file that keeps
  // the frames until then name it. Throws ToolError when no temporary file can be made.
  GifAnimation(int width, int height, const std::string& path);

  void add_frame(const platform::Surface& screen, std::optional<platform::Rect> changed,
                 int delay) override;
  void lengthen_last(int delay) override;
  int frame_count() const { return static_cast<int>(frames_.size()); }

  // Frames that the palette made alike are joined into one image. When the file cannot be
  // written, whatever was at `path` stays as it was (see tools/common/replacing_file.h).
  int write(const std::string& path) const override;

 private:
  struct Frame {
    platform::Rect area;
    std::uint64_t offset = 0;  // of its pixels in the spool file, rows packed without padding
    int delay = 0;
  };

  int width_;
  int height_;
  std::vector<Frame> frames_;
  ColorHistogram histogram_;  // of every stored pixel
  SpoolFile spool_;
  std::vector<std::uint8_t> row_bytes_;  // reused for the rows of each frame written
};

// The GIF format's maker, for the table of formats (animation.h).
std::unique_ptr<Animation> make_gif_animation(const std::string& path, int width, int height);

// Hundredths of a second for a pause in milliseconds, rounded to the nearest and kept within what
// a GIF can show well.
int gif_delay(unsigned long long milliseconds);

}  // namespace tools::twirlix
