// FrameGeometry: the five values that say where and how one frame is drawn, passed together to
// Compose_Frame and everything below it. Plain values; the kernels read them, never change them.
//
// GLOSSARY (the short names of the effect code, here and in the component's effects)
//   W, H, L, T   the form's width, height, left and top edge (GetFormWidth and so on), pixels
//   w            the frame width: how wide the picture is drawn in this frame, pixels
//   q            the frame height, Round(H ÷ W × w): the form's proportions at width w
//   cx, cy       the point the picture turns about, from the form's top left: W div 2, H div 2.
//                Compose_Frame puts the frame's own centre (w div 2, q div 2) there, at column
//                cx − 1 and row cy − 1 of the background
//   m            the form's shorter side, the diagonal at which the opening ends
//   angle        the picture's turn in this frame, radians, clockwise for a positive step;
//                the opening starts at 0 and adds DobygCreate, the closing starts at 0 and
//                takes DobygClose away
//   Round        to the nearest integer, halves to the even neighbour
#pragma once

#include <cstdint>

namespace effect::compose {

struct FrameGeometry {
  std::uint32_t w = 0;
  std::int32_t q = 0;
  double angle = 0;
  std::int32_t cx = 0;
  std::int32_t cy = 0;
};

}  // namespace effect::compose
