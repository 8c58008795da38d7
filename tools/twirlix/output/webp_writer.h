// WebpAnimation: a lossless animated WebP of a screen, through libwebp's animation encoder. Each
// frame is the whole screen as it stood, and decodes to exactly its pixels: no palette, unlike
// the GIF. Frames are encoded as they come (the encoder keeps only what it needs to find the
// rectangle that changed), so a long render does not hold every screen. The animation loops
// forever; each frame lasts its delay, given in hundredths of a second as for the GIF and
// stored in milliseconds.
//
// Limits: a WebP canvas holds at most 16383 pixels a side (kMaxWebpSide).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/surface.h"
#include "tools/twirlix/output/animation.h"

namespace tools::twirlix {

constexpr int kMaxWebpSide = 16383;

class WebpAnimation : public Animation {
 public:
  // Throws a usage ToolError for a size a WebP cannot hold.
  WebpAnimation(int width, int height);
  ~WebpAnimation() override;
  WebpAnimation(const WebpAnimation&) = delete;
  WebpAnimation& operator=(const WebpAnimation&) = delete;

  // Not after write().
  void add_frame(const platform::Surface& screen, std::optional<platform::Rect> changed,
                 int delay) override;
  void lengthen_last(int delay) override;
  // The same, finding whether the screen changed against the last one given this way.
  void add_frame(const platform::Surface& screen, int delay);
  int frame_count() const { return frames_; }
  int write(const std::string& path) const override;

 private:
  struct Encoder;

  int width_;
  int height_;
  std::unique_ptr<Encoder> encoder_;
  platform::Surface last_;  // the last frame given without `changed`
  int frames_ = 0;
  long long elapsed_ms_ = 0;  // where the next frame starts
  // The file's bytes, assembled at the first write once the last frame is in.
  mutable std::vector<std::uint8_t> assembled_;
};

// The WebP format's maker, for the table of formats (animation.h); `path` is not needed before
// write().
std::unique_ptr<Animation> make_webp_animation(const std::string& path, int width, int height);

}  // namespace tools::twirlix
