// Warm and cold caches for bench_compose_frame. Warm: one frame after another over the same
// memory, as an effect's frames come. Cold: before each frame, and outside its timing, a stream
// through a buffer several times the last-level cache drives the pictures out of every cache
// (and their pages out of the TLB), as when other work ran between two frames.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace bench::compose {

enum class Caches { warm, cold };

class CacheEvictor {
 public:
  CacheEvictor();
  // Reads one word of every cache line of the buffer.
  void evict();

 private:
  std::vector<std::uint64_t> buffer_;
};

// Runs `frame` once per iteration: timed by the library with warm caches; with cold ones, after
// an eviction each, timed by hand (the benchmark must use manual time).
template <typename Frame>
void time_frames(benchmark::State& state, Caches caches, CacheEvictor& evictor, Frame&& frame) {
  if (caches == Caches::warm) {
    for (auto _ : state) {
      frame();
      benchmark::ClobberMemory();
    }
    return;
  }
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    evictor.evict();
    const Clock::time_point start = Clock::now();
    frame();
    benchmark::ClobberMemory();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
}

}  // namespace bench::compose
