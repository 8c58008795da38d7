// The effects' frames on a real X server at 1920 × 1080, through MIT-SHM and through plain
// XGetImage/XPutImage, with the screen transfers alone beside them. Needs an X server of that
// size in DISPLAY, e.g.:
//   xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" build/release/bench/bench_x11_frame
// Without DISPLAY every case is skipped with a message.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "component/TTwirlix.h"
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

// A private store, removed at the end; the component takes $TMPDIR when it is made.
class PrivateStore {
 public:
  PrivateStore() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "twirlix-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    if (const char* old = std::getenv("TMPDIR")) previous_ = old;
    setenv("TMPDIR", path_.c_str(), 1);
  }
  ~PrivateStore() {
    if (previous_.empty()) {
      unsetenv("TMPDIR");
    } else {
      setenv("TMPDIR", previous_.c_str(), 1);
    }
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

 private:
  std::string path_;
  std::string previous_;
};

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

platform::Surface picture(int width, int height) {
  platform::Surface s(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      s.set_pixel(x, y,
                  platform::Color{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                                  static_cast<std::uint8_t>(x ^ y)});
  return s;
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
  const platform::Surface source = picture(kWidth, kHeight);
  for (auto _ : state) display->write(0, 0, source);
}

// Both effects of a 1920 × 1080 form over the whole screen, through the component, pauses left
// out: `ms_per_frame` is the whole life per frame drawn, each effect's captures before its first
// frame and the stored pair included; `frame_ms` the median time from one drawn frame to the next.
void BM_WholeFrame(benchmark::State& state) {
  auto display = open_display(state, state.range(0) != 0);
  if (!display) return;
  PrivateStore store;
  platform::RecordingClock clock;
  const platform::SleepClockScope no_pauses(clock);
  const platform::DisplayScope scope(std::move(display));
  host::TForm form(nullptr);
  form.SetBounds(0, 0, kWidth, kHeight - 2);  // the strip takes two rows below the form
  form.SetPicture(picture(kWidth, kHeight - 2));
  TTwirlix& twirlix = host::make_owned<TTwirlix>(form);
  twirlix.SetWdminCreate(64);
  twirlix.SetDobwdCreate(64);
  twirlix.SetDobygCreate(0.2856);
  twirlix.SetWdminClose(64);
  twirlix.SetDobwdClose(64);
  twirlix.SetDobygClose(0.2856);
  std::int64_t frames = 0;
  // From one drawn frame to the next within an effect: what a frame itself costs.
  std::vector<double> intervals;
  auto last = std::chrono::steady_clock::now();
  effect::EffectKind last_kind = effect::EffectKind::Opening;
  bool first = true;
  twirlix.set_frame_listener([&](const effect::FrameEvent& event) {
    if (!event.drawn) return;
    ++frames;
    const auto now = std::chrono::steady_clock::now();
    if (!first && event.effect == last_kind)
      intervals.push_back(std::chrono::duration<double, std::milli>(now - last).count());
    first = false;
    last = now;
    last_kind = event.effect;
  });
  twirlix.Rotate_Create();  // the first showing stores the form's picture at its close
  form.Show();
  twirlix.Rotate_Closes();
  frames = 0;
  intervals.clear();
  first = true;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    twirlix.Rotate_Create();
    form.Show();
    twirlix.Rotate_Closes();
  }
  const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
  state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
  state.counters["ms_per_frame"] = frames > 0 ? spent.count() / static_cast<double>(frames) : 0;
  std::sort(intervals.begin(), intervals.end());
  state.counters["frame_ms"] = intervals.empty() ? 0 : intervals[intervals.size() / 2];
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
