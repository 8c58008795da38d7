// What the benchmarks that play a form's whole life through the component share: a private store
// for its stored pair, the pattern picture they paint, and the timing of the lives themselves.
#pragma once

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "component/TTwirlix.h"
#include "effect/frame_event.h"
#include "host/objects/TForm.h"
#include "platform/surface.h"

namespace bench {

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

// Every pixel its own blue and green, and red their exclusive or: a fine pattern, whose stored
// pair is as large as such a form's gets.
inline platform::Surface pattern_picture(int width, int height) {
  platform::Surface s(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      s.set_pixel(x, y,
                  platform::Color{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                                  static_cast<std::uint8_t>(x ^ y)});
  return s;
}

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
