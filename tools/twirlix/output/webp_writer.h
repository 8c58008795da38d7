// WebpAnimation: a lossless animated WebP of a screen. Each frame decodes to exactly the screen
// as it stood: no palette, unlike the GIF. Only the rectangle that changed since the frame
// before is stored, as an opaque image of its own laid over the last frame (offsets in a WebP
// are even, so the rectangle starts one pixel further left or up where it must), and until the
// end the rectangles wait in a temporary file, not in memory, as the GIF's do: memory does not
// grow with the number of frames, and the rectangles are encoded only once the render is over
// and has freed its pictures. The animation loops forever; each frame lasts its delay, given in
// hundredths of a second as for the GIF and stored in milliseconds.
//
// Limits: a WebP canvas holds at most 16383 pixels a side (kMaxWebpSide); a frame lasts at
// most kMaxWebpFrameMilliseconds (about four hours and a half), and a longer one is held that
// long.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/surface.h"
#include "tools/twirlix/output/animation.h"
#include "tools/twirlix/output/spool_file.h"

namespace tools::twirlix {

constexpr int kMaxWebpSide = 16383;
constexpr long long kMaxWebpFrameMilliseconds = (1LL << 24) - 1;

// Where a rectangle of the canvas goes as a WebP frame: `changed` widened by one pixel to the
// left and up where its left or top is odd.
platform::Rect webp_frame_area(const platform::Rect& changed);

class WebpAnimation : public Animation {
 public:
  // `path` is where write() will be asked to write: the errors of the temporary file that keeps
  // the frames until then name it. Throws a usage ToolError for a size a WebP cannot hold, a
  // failure when no temporary file can be made.
  WebpAnimation(int width, int height, const std::string& path);

  void add_frame(const platform::Surface& screen, std::optional<platform::Rect> changed,
                 int delay) override;
  void lengthen_last(int delay) override;
  int frame_count() const { return static_cast<int>(frames_.size()); }

  // Encodes the frames on up to `threads` threads (1 at least); the file's bytes are the same
  // for any number. When the file cannot be written, whatever was at `path` stays as it was.
  int write(const std::string& path) const override;
  int write(const std::string& path, int threads) const;

 private:
  struct Frame {
    platform::Rect area;
    std::uint64_t offset = 0;  // of its pixels in the spool file, rows packed without padding
    long long delay = 0;
  };

  // Errors name `path`, the file being written.
  std::vector<std::uint8_t> encode_frame(const Frame& frame, const std::string& path) const;
  std::vector<std::uint8_t> assemble(const std::string& path, int threads) const;

  int width_;
  int height_;
  std::vector<Frame> frames_;
  SpoolFile spool_;
  // The file's bytes, assembled at the first write once the last frame is in.
  mutable std::vector<std::uint8_t> assembled_;
};

// How many threads write() uses by default: two where this process may run on two processors or
// more, one otherwise. A frame being encoded holds about twelve bytes a pixel of its rectangle,
// so more would cost more memory than the rest of the render.
int webp_encoding_threads();

// The WebP format's maker, for the table of formats (animation.h).
std::unique_ptr<Animation> make_webp_animation(const std::string& path, int width, int height);

}  // namespace tools::twirlix
