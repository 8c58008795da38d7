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
#include <string>
#include <vector>

#include "platform/surface.h"
#include "tools/twirlix/animation.h"

namespace twirlix_tool {

constexpr int kMaxWebpSide = 16383;

class WebpAnimation : public Animation {
 public:
  // Throws a usage ToolError for a size a WebP cannot hold.
  WebpAnimation(int width, int height);
  ~WebpAnimation() override;
  WebpAnimation(const WebpAnimation&) = delete;
  WebpAnimation& operator=(const WebpAnimation&) = delete;

  void add_frame(const platform::Surface& screen, int delay) override;  // not after write()
  int frame_count() const { return frames_; }
  int write(const std::string& path) const override;

 private:
  struct Encoder;

  int width_;
  int height_;
  std::unique_ptr<Encoder> encoder_;
  platform::Surface last_;  // the last frame given, to lengthen it when the next is the same
  int frames_ = 0;
  long long elapsed_ms_ = 0;  // where the next frame starts
  // The file's bytes, assembled at the first write once the last frame is in.
  mutable std::vector<std::uint8_t> assembled_;
};

}  // namespace twirlix_tool
