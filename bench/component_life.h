// What the benchmarks that play a form's whole life through the component share: a private store
// for its stored pair, the pattern picture they paint, and the timing of the lives themselves.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "component/TTwirlix.h"
#include "effect/frame_event.h"
#include "host/objects/TForm.h"
#include "platform/surface.h"
#include "private_store.h"

namespace bench {

// Plays the form's life once to store its picture, then once per iteration, and sets the
// counters: `frames` per life, `per_life_counter` the whole life per frame drawn (each effect's
// captures and the stored pair included), and `frame_ms` the median time from one drawn frame to
// the next within an effect, what a frame itself costs.
inline void time_lives(benchmark::State& state, host::TForm& form, TTwirlix& twirlix,
                       const char* per_life_counter) {
  using Clock = std::chrono::steady_clock;
  std::int64_t frames = 0;
  std::vector<double> intervals;
  Clock::time_point last = Clock::now();
  effect::EffectKind last_kind = effect::EffectKind::Opening;
  bool first = true;
  twirlix.set_frame_listener([&](const effect::FrameEvent& event) {
    if (!event.drawn) return;
    ++frames;
    const Clock::time_point now = Clock::now();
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
  const Clock::time_point start = Clock::now();
  for (auto _ : state) {
    twirlix.Rotate_Create();
    form.Show();
    twirlix.Rotate_Closes();
  }
  const std::chrono::duration<double, std::milli> spent = Clock::now() - start;
  twirlix.set_frame_listener(nullptr);
  state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
  state.counters[per_life_counter] = frames > 0 ? spent.count() / static_cast<double>(frames) : 0;
  std::sort(intervals.begin(), intervals.end());
  state.counters["frame_ms"] = intervals.empty() ? 0 : intervals[intervals.size() / 2];
}

}  // namespace bench
