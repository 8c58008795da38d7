// Both effects of a form filling a headless screen, through the component, pauses left out, at
// 1920 × 1080 and 3840 × 2160: `frame_ms`, the median time from one drawn frame to the next
// within an effect (what a frame costs: the stretch, the composition, the transfers); and
// `life_ms_per_frame`, the whole life divided by its frames, which adds each effect's captures
// and the stored pair's reading and writing. The picture is a fine pattern, so the stored pair is
// as large as such a form's pair gets.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "component/TTwirlix.h"
#include "component_life.h"
#include "effect/compose/kernel_switch.h"
#include "host/objects/TForm.h"
#include "platform/display.h"
#include "platform/layer.h"

namespace {

// TWIRLIX_COMPOSE_KERNEL forces a kernel for the whole run (effect/compose/kernel_switch.h).
[[maybe_unused]] const bool kernel_switch_read =
    (effect::compose::apply_kernel_switch("bench_headless_life"), true);

void BM_HeadlessLife(benchmark::State& state) {
  const auto width = static_cast<int>(state.range(0));
  const auto height = static_cast<int>(state.range(1));
  bench::PrivateStore store;
  platform::RecordingClock clock;
  const platform::SleepClockScope no_pauses(clock);
  const platform::DisplayScope scope(
      platform::make_headless_display(bench::pattern_picture(width, height)));
  host::TForm form(nullptr);
  form.SetBounds(0, 0, width, height - 2);  // the strip takes two rows below the form
  form.SetPicture(bench::pattern_picture(width, height - 2));
  TTwirlix& twirlix = host::make_owned<TTwirlix>(form);
  bench::set_life_steps(twirlix, width / 30);
  bench::time_lives(state, form, twirlix, "life_ms_per_frame");
}

}  // namespace

BENCHMARK(BM_HeadlessLife)
    ->ArgNames({"width", "height"})
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
