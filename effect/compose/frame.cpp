// The fast Compose_Frame: the background's copy, a plan of the frame's constants, and the chosen
// kernel (the best this machine has, unless a program forced another). Same bytes as the
// reference for every input.

#include "effect/compose/frame.h"

#include <atomic>
#include <cstring>

#include "effect/compose/kernel_table.h"
#include "effect/compose/kernels.h"
#include "platform/machine/x87_precision.h"

// The fast kernels' error bounds assume doubles rounded once to IEEE double, as SSE2 rounds them;
// x87 doubles carry extra bits between operations and move pixels.
#if defined(__i386__) && !defined(__SSE2_MATH__)
#error "build the 32-bit x86 library with -msse2 -mfpmath=sse (cmake/i686-w64-mingw32.cmake)"
#endif

namespace effect::compose {
namespace {

// The bytes of each row past its last pixel.
void copy_pad_bytes(Bitmap24& output, const Bitmap24& background) {
  const std::size_t used = 3 * static_cast<std::size_t>(background.width());
  const std::size_t pad = background.stride() - used;
  if (pad == 0) return;
  for (int row = 0; row < background.height(); ++row) {
    std::memcpy(output.row(row) + used, background.row(row) + used, pad);
  }
}

void copy_background(Bitmap24& output, const Bitmap24& background) {
  if (&output == &background) return;
  if (output.width() == background.width() && output.height() == background.height()) {
    if (background.size_bytes() != 0) {
      std::memcpy(output.data(), background.data(), background.size_bytes());
    }
  } else {
    output = background;
  }
}

}  // namespace

namespace {

// The kernel a program forced, or none: the one switch the library keeps, set by programs for
// benchmarks and bug reports only, never by the library or the component.
constexpr int no_forced_kernel = -1;
std::atomic<int> forced_kernel{no_forced_kernel};

}  // namespace

bool force_kernel(Kernel kernel) {
  if (!kernel_available(kernel)) return false;
  forced_kernel.store(static_cast<int>(kernel), std::memory_order_relaxed);
  return true;
}

void unforce_kernel() {
  forced_kernel.store(no_forced_kernel, std::memory_order_relaxed);
}

Kernel chosen_kernel() {
  const int forced = forced_kernel.load(std::memory_order_relaxed);
  return forced == no_forced_kernel ? best_kernel() : static_cast<Kernel>(forced);
}

void place_frame(Kernel kernel, Bitmap24& output, const Bitmap24& frame, const FramePlan& plan) {
  if (plan.translation) {
    place_translated(output, frame, plan);
    return;
  }
  if (place_quarter_turned(output, frame, plan)) return;
  const PlaceFrame place = kernel_available(kernel) ? kernel_row(kernel).place : nullptr;
  (place != nullptr ? place : place_frame_portable)(output, frame, plan);
}

namespace {

void place_over_extended(Kernel kernel, Bitmap24& output, const Bitmap24& frame,
                         const FrameGeometry& geometry) {
  const FramePlan plan = make_plan(output, frame, geometry);
  if (plan.rows > 0 && plan.columns > 0) place_frame(kernel, output, frame, plan);
}

void compose_frame_extended(Kernel kernel, Bitmap24& output, const Bitmap24& background,
                            const Bitmap24& frame, const FrameGeometry& geometry) {
  if (&output == &frame) {
    // The frame would be overwritten while it is read: compose from a copy of it.
    const Bitmap24 frame_copy = frame;
    compose_frame_extended(kernel, output, background, frame_copy, geometry);
    return;
  }
  if (&output != &background && output.width() == background.width() &&
      output.height() == background.height()) {
    const FramePlan plan = make_plan(background, frame, geometry);
    if (translation_covers(plan, background.width(), background.height())) {
      copy_pad_bytes(output, background);
    } else {
      copy_background(output, background);
    }
    if (plan.rows > 0 && plan.columns > 0) place_frame(kernel, output, frame, plan);
    return;
  }
  copy_background(output, background);
  place_over_extended(kernel, output, frame, geometry);
}

}  // namespace

void compose_frame_with(Kernel kernel, Bitmap24& output, const Bitmap24& background,
                        const Bitmap24& frame, const FrameGeometry& geometry) {
  if (kernel == Kernel::reference) {
    output = reference_compose_frame(background, frame, geometry);
    return;
  }
  platform::machine::in_extended_precision(
      [&](const FrameGeometry& fenced) {
        compose_frame_extended(kernel, output, background, frame, fenced);
      },
      geometry);
}

void place_over(Kernel kernel, Bitmap24& output, const Bitmap24& frame,
                const FrameGeometry& geometry) {
  if (kernel == Kernel::reference) {
    output = reference_compose_frame(output, frame, geometry);
    return;
  }
  platform::machine::in_extended_precision(
      [&](const FrameGeometry& fenced) { place_over_extended(kernel, output, frame, fenced); },
      geometry);
}

void compose_frame_into(Bitmap24& output, const Bitmap24& background, const Bitmap24& frame,
                        const FrameGeometry& geometry) {
  compose_frame_with(chosen_kernel(), output, background, frame, geometry);
}

Bitmap24 Compose_Frame(const Bitmap24& background, const Bitmap24& frame,
                       const FrameGeometry& geometry) {
  Bitmap24 output = background;
  place_over(chosen_kernel(), output, frame, geometry);
  return output;
}

}  // namespace effect::compose
