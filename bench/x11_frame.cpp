// The effects' frames on a real X server at 1920 × 1080, through MIT-SHM and through plain
// XGetImage/XPutImage, with the screen transfers alone beside them. Needs an X server of that
// size in DISPLAY, e.g.:
//   xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" build/release/bench/bench_x11_frame
// Without DISPLAY every case is skipped with a message.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "component/TTwirlix.h"
#include "component_life.h"
#include "effect/compose/kernel_switch.h"
#include "host/objects/TForm.h"
#include "platform/layer.h"
#include "platform/x11_display.h"

namespace {

// TWIRLIX_COMPOSE_KERNEL forces a kernel for the whole run (effect/compose/kernel_switch.h).
[[maybe_unused]] const bool kernel_switch_read =
    (effect::compose::apply_kernel_switch("bench_x11_frame"), true);

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

std::unique_ptr<platform::X11Display> open_display(benchmark::State& state, bool shared_memory) {
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0') {
    state.SkipWithError("no DISPLAY: run under xvfb-run -a -s \"-screen 0 1920x1080x24 -noreset\"");
    return nullptr;
  }
  auto display = platform::make_x11_display(platform::X11Options{name, shared_memory});
  if (display->shared_memory() != shared_memory) {
    state.SkipWithError("the server does not offer MIT-SHM");
    return nullptr;
  }
  if (display->width() < kWidth || display->height() < kHeight) {
    state.SkipWithError("the screen is smaller than 1920 x 1080");
    return nullptr;
  }
  return display;
}

void BM_ScreenRead(benchmark::State& state) {
  auto display = open_display(state, state.range(0) != 0);
  if (!display) return;
  platform::Surface target(kWidth, kHeight);
  for (auto _ : state) {
    display->read(0, 0, target);
    benchmark::DoNotOptimize(target.data());
  }
}

void BM_ScreenWrite(benchmark::State& state) {
  auto display = open_display(state, state.range(0) != 0);
  if (!display) return;
  const platform::Surface source = bench::pattern_picture(kWidth, kHeight);
  for (auto _ : state) display->write(0, 0, source);
}

// Both effects of a 1920 × 1080 form over the whole screen, through the component, pauses left
// out: `ms_per_frame` is the whole life per frame drawn, each effect's captures before its first
// frame and the stored pair included; `frame_ms` the median time from one drawn frame to the next.
void BM_WholeFrame(benchmark::State& state) {
  auto display = open_display(state, state.range(0) != 0);
  if (!display) return;
  bench::PrivateStore store;
  platform::RecordingClock clock;
  const platform::SleepClockScope no_pauses(clock);
  const platform::DisplayScope scope(std::move(display));
  host::TForm form(nullptr);
  form.SetBounds(0, 0, kWidth, kHeight - 2);  // the strip takes two rows below the form
  form.SetPicture(bench::pattern_picture(kWidth, kHeight - 2));
  TTwirlix& twirlix = host::make_owned<TTwirlix>(form);
  bench::set_life_steps(twirlix, 64);
  bench::time_lives(state, form, twirlix, "ms_per_frame");
}

}  // namespace

BENCHMARK(BM_ScreenRead)->ArgName("shm")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenWrite)->ArgName("shm")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeFrame)
    ->ArgName("shm")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
