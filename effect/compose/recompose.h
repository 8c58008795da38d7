// Recomposing: the next frame composed into the output that holds the last one. Outside the box
// the last frame's placement wrote, the output already is the background, so only that box is
// put back before the new frame is placed: over an opening the turned frame's box covers on
// average a seventh of the form, and the whole background copy was most of a frame's time. The
// bytes are those of compose_frame_into for every input.
#pragma once

#include <cstdint>

#include "effect/Bitmap24.h"
#include "effect/compose/geometry.h"

namespace effect::compose {

// A rectangle of the output, in pixels from its top left; empty when either side is not positive.
struct Box {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
  friend bool operator==(const Box&, const Box&) = default;
};

// The box around both.
Box united(const Box& a, const Box& b);

// A box that holds every pixel the placement of `frame` with `geometry` can store into an
// output of `width` × `height` (a little more is allowed, never less); empty when it stores
// nothing.
Box placement_box(std::int32_t width, std::int32_t height, const Bitmap24& frame,
                  const FrameGeometry& geometry);

// What the output holds between frames: the background, and the last placement inside `placed`.
// Empty (the default) means nothing known, as for memory fresh from an allocation.
struct Composed {
  bool holds_background = false;
  Box placed;
};

// compose_frame_into for an output that holds `composed` of this same background, and the box
// that changed in it (the old placement's and the new one's together, or all of the output when
// it held nothing known). `composed` is brought up to date.
Box recompose_frame_into(Bitmap24& output, const Bitmap24& background, const Bitmap24& frame,
                         const FrameGeometry& geometry, Composed& composed);

}  // namespace effect::compose
