// Compose_Frame: the pure pixel kernel of every frame. It lays the frame pixels (the form's image
// scaled to w × q), turned by `angle` radians about their centre (w div 2, q div 2), over a copy of
// the background so that the centre lands at column cx − 1, row cy − 1 (effect/compose/geometry.h
// names these values). Each frame pixel is stored twice, at its place and at its right neighbour,
// row by row, so later stores win. Stores that fall outside the background's area are dropped.
// The result is bit-exact for every input: the arithmetic is fixed to 80-bit extended reals with
// ties rounded to even.
#pragma once

#include "effect/Bitmap24.h"
#include "effect/compose/geometry.h"

namespace effect::compose {

// `frame` must be w × q pixels when w ≥ 1 and q ≥ 1 (as signed values); otherwise it is not read
// and the result is the background alone.
Bitmap24 Compose_Frame(const Bitmap24& background, const Bitmap24& frame,
                       const FrameGeometry& geometry);

// The same into a caller's buffer of the background's size, so a loop of frames reuses it.
void compose_frame_into(Bitmap24& output, const Bitmap24& background, const Bitmap24& frame,
                        const FrameGeometry& geometry);

// The plain transcription that the fast kernels are tested against (Kernel::reference).
Bitmap24 reference_compose_frame(const Bitmap24& background, const Bitmap24& frame,
                                 const FrameGeometry& geometry);

}  // namespace effect::compose
