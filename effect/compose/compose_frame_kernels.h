// The kernels that place a planned frame's pixels over the output, all giving the same bytes:
// a portable one for every machine and an AVX2 one for x86-64 processors that have AVX2 and FMA.
// The fast Compose_Frame picks the best one once; tests run each available one against the
// reference.
#pragma once

#include <span>

#include "effect/Bitmap24.h"
#include "effect/compose/compose_frame_plan.h"

namespace effect::compose {

enum class Kernel { portable, avx2 };

bool kernel_available(Kernel kernel);
// The kernels this machine can run, the portable one first.
std::span<const Kernel> available_kernels();
Kernel best_kernel();

// Places every pixel of `frame` that the plan covers over `output`, in the order of the
// algorithm. An unavailable kernel falls back to the portable one.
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
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TWIRLIX_COMPOSE_AVX2 1
void place_frame_avx2(Bitmap24& output, const Bitmap24& frame, const FramePlan& plan);
#endif

// The whole fast Compose_Frame with a chosen kernel: the background's copy, then the frame.
void compose_frame_with(Kernel kernel, Bitmap24& output, const Bitmap24& background,
                        const Bitmap24& frame, std::uint32_t w, std::int32_t q, double angle,
                        std::int32_t cx, std::int32_t cy);

// The frame alone, placed over whatever `output` holds (not the frame itself).
void place_over(Kernel kernel, Bitmap24& output, const Bitmap24& frame, std::uint32_t w,
                std::int32_t q, double angle, std::int32_t cx, std::int32_t cy);

}  // namespace effect::compose
