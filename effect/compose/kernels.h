// The fast kernels' working entry points: each places a planned frame's pixels over the output,
// all giving the same bytes as the reference (effect/compose/kernel_table.cpp lists them). Tests
// run each available one against the reference.
#pragma once

#include "effect/Bitmap24.h"
#include "effect/compose/geometry.h"
#include "effect/compose/kernel.h"
#include "effect/compose/plan.h"
#include "platform/machine/cpu.h"

namespace effect::compose {

// Places every pixel of `frame` that the plan covers over `output`, in the order of the
// algorithm. An unavailable kernel, or the reference (which takes no plan), falls back to the
// portable one.
void place_frame(Kernel kernel, Bitmap24& output, const Bitmap24& frame, const FramePlan& plan);

void place_frame_portable(Bitmap24& output, const Bitmap24& frame, const FramePlan& plan);
// For a plan with `translation` set, whatever the kernel.
void place_translated(Bitmap24& output, const Bitmap24& frame, const FramePlan& plan);
// For a frame turned by a quarter turn, whatever the kernel: false (and nothing placed) when the
// plan's frame is not one.
bool place_quarter_turned(Bitmap24& output, const Bitmap24& frame, const FramePlan& plan);
// Whether an unturned frame overwrites every pixel of a width × height output, so that the
// background under it need not be copied first (its pad bytes still must be).
bool translation_covers(const FramePlan& plan, std::int64_t width, std::int64_t height);
#ifdef TWIRLIX_MACHINE_X86_64
#define TWIRLIX_COMPOSE_X86_64 1
void place_frame_avx2(Bitmap24& output, const Bitmap24& frame, const FramePlan& plan);
// Leaves to the AVX2 kernel the frames where that one does better.
void place_frame_avx512(Bitmap24& output, const Bitmap24& frame, const FramePlan& plan);
#endif

// The whole fast Compose_Frame with a chosen kernel: the background's copy, then the frame.
void compose_frame_with(Kernel kernel, Bitmap24& output, const Bitmap24& background,
                        const Bitmap24& frame, const FrameGeometry& geometry);

// The frame alone, placed over whatever `output` holds (not the frame itself).
void place_over(Kernel kernel, Bitmap24& output, const Bitmap24& frame,
                const FrameGeometry& geometry);

}  // namespace effect::compose
