// Compose_Frame's own ways: the reference, the production path and the placement alone.

#include <cstring>

#include "bench/compose/ways.h"
#include "effect/compose/frame.h"
#include "effect/compose/kernel.h"
#include "effect/compose/kernels.h"

namespace bench::compose {

// The result is built and released inside the timed lambda, so its allocation counts towards this
// way's time, unlike in run_production, whose buffer is made once before the loop.
void run_reference(benchmark::State& state, const Scene& scene, Timing timing) {
  time_frames(state, timing.caches, timing.evictor, [&] {
    Bitmap24 output =
        effect::compose::reference_compose_frame(*scene.background, *scene.frame, scene.geometry());
    benchmark::DoNotOptimize(output.data());
  });
  set_rate(state, scene);
}

void run_production(benchmark::State& state, const Scene& scene, Timing timing) {
  Bitmap24 output(scene.form.width, scene.form.height);
  time_frames(state, timing.caches, timing.evictor, [&] {
    effect::compose::compose_frame_into(output, *scene.background, *scene.frame, scene.geometry());
    benchmark::DoNotOptimize(output.data());
  });
  set_rate(state, scene);
}

void run_placement_only(benchmark::State& state, const Scene& scene, Timing timing) {
  // Copying the background here keeps it out of the timing. Each iteration then places the same
  // frame with the same geometry over the previous result.
  Bitmap24 output = *scene.background;
  const effect::compose::Kernel kernel = effect::compose::chosen_kernel();
  time_frames(state, timing.caches, timing.evictor, [&] {
    effect::compose::place_over(kernel, output, *scene.frame, scene.geometry());
    benchmark::DoNotOptimize(output.data());
  });
  set_rate(state, scene);
}

void run_background_copy(benchmark::State& state, const Scene& scene, Timing timing) {
  Bitmap24 output(scene.form.width, scene.form.height);
  time_frames(state, timing.caches, timing.evictor, [&] {
    // The byte count is the background's, so that picture must have the form's dimensions, as
    // output does; a larger one would write past output's end.
    std::memcpy(output.data(), scene.background->data(), scene.background->size_bytes());
    benchmark::DoNotOptimize(output.data());
  });
  // Items stay frame pixels although the copy moves the whole form, so a small frame gives a low
  // rate here.
  set_rate(state, scene);
}

}  // namespace bench::compose
