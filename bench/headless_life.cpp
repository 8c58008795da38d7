// Both effects of a form filling a headless screen, through the component, pauses left out, at
// 1920 × 1080 and 3840 × 2160: `frame_ms`, the median time from one drawn frame to the next
// within an effect (what a frame costs: the stretch, the composition, the transfers); and
// `life_ms_per_frame`, the whole life divided by its frames, which adds each effect's captures
// and the stored pair's reading and writing. The picture is a fine pattern, so the stored pair is
// as large as such a form's pair gets.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "component/TTwirlix.h"
#include "effect/compose/kernel_switch.h"
#include "host/objects/TForm.h"
#include "platform/display.h"
#include "platform/layer.h"

namespace {

// TWIRLIX_COMPOSE_KERNEL forces a kernel for the whole run (effect/compose/kernel_switch.h).
[[maybe_unused]] const bool kernel_switch_read =
    (effect::compose::apply_kernel_switch("bench_headless_life"), true);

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
  PrivateStore(const PrivateStore&) = delete;
  PrivateStore& operator=(const PrivateStore&) = delete;

 private:
  std::string path_;
  std::string previous_;
};

platform::Surface picture(int width, int height) {
  platform::Surface s(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      s.set_pixel(x, y,
                  platform::Color{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                                  static_cast<std::uint8_t>(x ^ y)});
  return s;
}

void BM_HeadlessLife(benchmark::State& state) {
  const auto width = static_cast<int>(state.range(0));
  const auto height = static_cast<int>(state.range(1));
  PrivateStore store;
  platform::RecordingClock clock;
  const platform::SleepClockScope no_pauses(clock);
  const platform::DisplayScope scope(platform::make_headless_display(picture(width, height)));
  host::TForm form(nullptr);
  form.SetBounds(0, 0, width, height - 2);  // the strip takes two rows below the form
  form.SetPicture(picture(width, height - 2));
  TTwirlix& twirlix = host::make_owned<TTwirlix>(form);
  const std::int32_t step = width / 30;
  twirlix.SetWdminCreate(static_cast<std::uint16_t>(step));
  twirlix.SetDobwdCreate(step);
  twirlix.SetDobygCreate(0.2856);
  twirlix.SetWdminClose(static_cast<std::uint16_t>(step));
  twirlix.SetDobwdClose(step);
  twirlix.SetDobygClose(0.2856);
  std::int64_t frames = 0;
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
  state.counters["life_ms_per_frame"] =
      frames > 0 ? spent.count() / static_cast<double>(frames) : 0;
  std::sort(intervals.begin(), intervals.end());
  state.counters["frame_ms"] = intervals.empty() ? 0 : intervals[intervals.size() / 2];
}

}  // namespace

BENCHMARK(BM_HeadlessLife)
    ->ArgNames({"width", "height"})
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
