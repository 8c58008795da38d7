// WebpImage: one rectangle of a screen as a still lossless WebP, every pixel exact, to be a frame
// of the animated WebP (webp_writer.h). Its rows are given as packed BGR, the spool file's
// layout, and turned into the encoder's ARGB as they come, so that no other copy of the
// rectangle is needed.
#pragma once

#include <cstdint>
#include <vector>

#include <webp/encode.h>

namespace tools::twirlix {

// libwebp's effort for a lossless image: its method (0 to 6) and its quality (0 to 100), which
// for a lossless image is how hard it searches for repeats.
struct WebpEffort {
  int method = 0;
  float quality = 0;
};

// For a whole screen, mostly flat desktop: method 1 finds its few colours and long runs, where
// method 0 does not (a 4K sample desktop comes to 2 KB instead of 95 KB).
constexpr WebpEffort kWholeScreenEffort{1, 0};
// For the rectangle that changed, mostly the turned form: method 0 at full quality takes about
// three fifths of method 1's time for 15 % more bytes; below full quality method 0 misses the
// long runs and writes a third more.
constexpr WebpEffort kChangedRectangleEffort{0, 100};

class WebpImage {
 public:
  // Throws a failure ToolError when libwebp cannot hold a picture of that size.
  WebpImage(int width, int height);
  ~WebpImage();
  WebpImage(const WebpImage&) = delete;
  WebpImage& operator=(const WebpImage&) = delete;

  int width() const { return picture_.width; }
  int height() const { return picture_.height; }

  // Rows `first` to `first + rows - 1` from `bgr`: 3 × width bytes a row, blue, green, red, no
  // padding. They must lie inside the image.
  void set_rows(int first, int rows, const std::uint8_t* bgr);

  // The whole file of the image: a RIFF holding one lossless (VP8L) bitstream, opaque. Throws a
  // failure ToolError naming libwebp's reason.
  std::vector<std::uint8_t> encode(const WebpEffort& effort);

 private:
  WebPPicture picture_;
};

}  // namespace tools::twirlix
