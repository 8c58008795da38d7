// The fast Compose_Frame: the background's copy, a plan of the frame's constants, and the best
// kernel this machine has. Same bytes as the reference for every input.

#include "effect/compose/compose_frame.h"

#include <array>
#include <cstring>

#include "effect/compose/compose_frame_kernels.h"
#include "platform/machine/x87_precision.h"

// The fast kernels' error bounds assume doubles rounded once to IEEE double, as SSE2 rounds them;
// x87 doubles carry extra bits between operations and move pixels.
#if defined(__i386__) && !defined(__SSE2_MATH__)
#error "build the 32-bit x86 library with -msse2 -mfpmath=sse (cmake/i686-w64-mingw32.cmake)"
#endif

namespace effect {
namespace compose {
namespace {

// Every entry point here reaches place_frame, which picks how the frame's pixels are written over
// an output that must already hold the background. The public functions choose the kernel once per
// process through best_kernel, then do their work inside in_extended_precision, where a plan is
// made and handed on only when it has rows and columns. Because the plan takes its limits from a
// bitmap's size, the output must have the background's size before pixels are placed.
bool has_avx2_and_fma() {
#ifdef TWIRLIX_COMPOSE_AVX2
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
  return false;
#endif
}

// The bytes of each row past its last pixel.
void copy_pad_bytes(Bitmap24& output, const Bitmap24& background) {
  // Both bitmaps must have the same width, height and stride. For example, width 5 with stride 16
  // gives used = 15 and pad = 1, so one byte is copied per row.
  const std::size_t used = 3 * static_cast<std::size_t>(background.width());
  const std::size_t pad = background.stride() - used;
  if (pad == 0) return;
  for (int row = 0; row < background.height(); ++row) {
    std::memcpy(output.row(row) + used, background.row(row) + used, pad);
  }
}

void copy_background(Bitmap24& output, const Bitmap24& background) {
  // An output that is the background already holds the right bytes, and memcpy must not be given
  // overlapping ranges.
  if (&output == &background) return;
  if (output.width() == background.width() && output.height() == background.height()) {
    // Empty bitmaps may have null data pointers, which memcpy does not accept even for zero bytes.
    if (background.size_bytes() != 0) {
      std::memcpy(output.data(), background.data(), background.size_bytes());
    }
  } else {
    // Assignment also gives the output the background's dimensions, which the plan relies on.
    output = background;
  }
}

}  // namespace

bool kernel_available(Kernel kernel) {
  switch (kernel) {
    case Kernel::portable:
      return true;
    case Kernel::avx2:
      return has_avx2_and_fma();
  }
  // Reached only for a value outside the enumerators.
  return false;
}

std::span<const Kernel> available_kernels() {
  // Order matters: best_kernel takes the last entry of the span, so faster kernels go later and
  // portable stays first. Static storage keeps the returned span valid.
  static const std::array<Kernel, 2> all{Kernel::portable, Kernel::avx2};
  static const std::size_t count = kernel_available(Kernel::avx2) ? 2 : 1;
  return std::span<const Kernel>(all.data(), count);
}

Kernel best_kernel() {
  static const Kernel best = available_kernels().back();
  return best;
}

// The requested kernel counts only for frames that are neither plain translations nor taken by
// place_quarter_turned.
void place_frame(Kernel kernel, Bitmap24& output, const Bitmap24& frame, const FramePlan& plan) {
  if (plan.translation) {
    place_translated(output, frame, plan);
    return;
  }
  if (place_quarter_turned(output, frame, plan)) return;
#ifdef TWIRLIX_COMPOSE_AVX2
  // Availability is tested again because callers may name any kernel; an unsupported request falls
  // through to the portable one instead of executing illegal instructions.
  if (kernel == Kernel::avx2 && kernel_available(Kernel::avx2)) {
    place_frame_avx2(output, frame, plan);
    return;
  }
#endif
  (void)kernel;
  place_frame_portable(output, frame, plan);
}

namespace {

void place_over_extended(Kernel kernel, Bitmap24& output, const Bitmap24& frame, std::uint32_t w,
                         std::int32_t q, double angle, std::int32_t cx, std::int32_t cy) {
  const FramePlan plan = make_plan(output, frame, w, q, angle, cx, cy);
  // With no rows or columns to place, the output stays the plain background.
  if (plan.rows > 0 && plan.columns > 0) place_frame(kernel, output, frame, plan);
}

void compose_frame_extended(Kernel kernel, Bitmap24& output, const Bitmap24& background,
                            const Bitmap24& frame, std::uint32_t w, std::int32_t q, double angle,
                            std::int32_t cx, std::int32_t cy) {
  if (&output == &frame) {
    // The frame would be overwritten while it is read: compose from a copy of it.
    const Bitmap24 frame_copy = frame;
    // The copy is a distinct object, so the recursion goes one level deep at most.
    compose_frame_extended(kernel, output, background, frame_copy, w, q, angle, cx, cy);
    return;
  }
  if (&output != &background && output.width() == background.width() &&
      output.height() == background.height()) {
    // The background stands in for the output, whose size is equal, so the plan is known before
    // anything is copied.
    const FramePlan plan = make_plan(background, frame, w, q, angle, cx, cy);
    // When the translated frame covers the whole picture, copying background pixels would be
    // wasted work; only the row padding, which the frame's pixels don't reach, is still needed.
    if (translation_covers(plan, background.width(), background.height())) {
      copy_pad_bytes(output, background);
    } else {
      copy_background(output, background);
    }
    if (plan.rows > 0 && plan.columns > 0) place_frame(kernel, output, frame, plan);
    return;
  }
  // This must come before planning, since it may resize the output.
  copy_background(output, background);
  place_over_extended(kernel, output, frame, w, q, angle, cx, cy);
}

}  // namespace

void compose_frame_with(Kernel kernel, Bitmap24& output, const Bitmap24& background,
                        const Bitmap24& frame, std::uint32_t w, std::int32_t q, double angle,
                        std::int32_t cx, std::int32_t cy) {
  platform::machine::in_extended_precision(
      [&](std::uint32_t width, std::int32_t height, double turn, std::int32_t x, std::int32_t y) {
        compose_frame_extended(kernel, output, background, frame, width, height, turn, x, y);
      },
      w, q, angle, cx, cy);
}

// The output must already hold the background, and the frame must be another bitmap: no copy is
// made here to guard against overlap.
void place_over(Kernel kernel, Bitmap24& output, const Bitmap24& frame, std::uint32_t w,
                std::int32_t q, double angle, std::int32_t cx, std::int32_t cy) {
  platform::machine::in_extended_precision(
      [&](std::uint32_t width, std::int32_t height, double turn, std::int32_t x, std::int32_t y) {
        place_over_extended(kernel, output, frame, width, height, turn, x, y);
      },
      w, q, angle, cx, cy);
}

}  // namespace compose

void compose_frame_into(Bitmap24& output, const Bitmap24& background, const Bitmap24& frame,
                        std::uint32_t w, std::int32_t q, double angle, std::int32_t cx,
                        std::int32_t cy) {
  compose::compose_frame_with(compose::best_kernel(), output, background, frame, w, q, angle, cx,
                              cy);
}

Bitmap24 Compose_Frame(const Bitmap24& background, const Bitmap24& frame, std::uint32_t w,
                       std::int32_t q, double angle, std::int32_t cx, std::int32_t cy) {
  // A fresh copy cannot be the same object as the frame, so place_over can be called directly.
  Bitmap24 output = background;
  compose::place_over(compose::best_kernel(), output, frame, w, q, angle, cx, cy);
  return output;
}

}  // namespace effect
