// Rotate_Frame: one whole frame of either effect on the screen. The source image is scaled to the
// frame size, composed over the background pixels by Compose_Frame, copied to the form's area in
// one block, and followed by the 4-row strip over the area's bottom edge, so the screen never shows
// a partly composed frame.
//
// The effect that calls it supplies its own three steps (FrameSteps): whether a frame whose pixels
// read back as `scan_lines` rows is shown, the step to the next frame's size and angle, and the
// pause. Every object the frame makes it frees before it returns; the two work contexts end as
// they began.
#pragma once

#include <cstdint>

#include "effect/Bitmap24.h"
#include "effect/compose/coverage.h"
#include "effect/compose/recompose.h"
#include "platform/win32.h"

namespace effect {

// The strip every frame paints back over the area's bottom edge after its block: `strip_rows`
// rows of the screen as it was before the first frame, from `strip_rows_above_bottom` rows above
// the area's bottom edge down, so half of it lies inside the area and half below it.
inline constexpr std::int32_t strip_rows = 4;
inline constexpr std::int32_t strip_rows_above_bottom = 2;

// The output pixels and the frame pixels, kept from one frame to the next so that their memory is
// not taken and cleared anew for every frame. Each frame gives the frame pixels its own size and
// clears every row its read of the frame section does not deliver; the output pixels need no
// clearing, since the first composition writes all of their bytes before anything reads them,
// and each later one puts back the background where the last frame was before placing its own.
struct FramePixels {
  Bitmap24 output;
  Bitmap24 frame;
  // What `output` holds of the background and the last frame placed on it.
  compose::Composed composed;
  // Which of the output pixels are the picture's, for a screen that asks (made only then).
  compose::CoverageMarks coverage;
};

// What every frame of one effect run is given. Nothing here changes during a frame, except the
// contents of `pixels`.
struct FrameSetup {
  platform::HDC screen = nullptr;
  platform::HDC source_work = nullptr;  // holds the source image at the start of every frame
  std::int32_t source_width = 0;
  std::int32_t source_height = 0;
  platform::HBITMAP strip = nullptr;  // W × strip_rows: the screen about the area's bottom edge
  platform::HDC frame_work = nullptr;
  platform::HBITMAP output = nullptr;    // W × H, not selected between frames
  const Bitmap24* background = nullptr;  // W × H
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t cx = 0;
  std::int32_t cy = 0;
  FramePixels* pixels = nullptr;  // null: made afresh for the frame
};

struct FrameShape {
  std::uint32_t w = 0;
  std::int32_t q = 0;
  double angle = 0;
};

class FrameSteps {
 public:
  virtual ~FrameSteps() = default;
  // Whether a frame whose pixels read back as `scan_lines` rows is composed, shown and paused.
  virtual bool show(int scan_lines) = 0;
  // The next frame's shape, after this one was shown or skipped.
  virtual void advance(bool shown) = 0;
  virtual void pause(bool shown) = 0;
};

// Draws the frame `shape` and gives the number of scan lines read back from its pixels.
int Rotate_Frame(const FrameSetup& setup, const FrameShape& shape, FrameSteps& steps);

}  // namespace effect
