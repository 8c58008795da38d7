// The ways bench_compose_frame times, each placing one scene's turned frame onto the background:
// ours (ours.cpp), pixman's (pixman_ways.cpp), cairo's (cairo_way.cpp) and OpenCV's
// (opencv_way.cpp). cairo and OpenCV are built in only where their development files are found
// (TWIRLIX_BENCH_CAIRO, TWIRLIX_BENCH_OPENCV).
#pragma once

#include <benchmark/benchmark.h>

#include "bench/compose/caches.h"
#include "bench/compose/scene.h"

namespace bench::compose {

// What each way's timing loop needs besides the scene.
struct Timing {
  Caches caches;
  CacheEvictor& evictor;
};

// The plain transcription in 80-bit reals, which returns a new buffer.
void run_reference(benchmark::State& state, const Scene& scene, Timing timing);
// As Rotate_Frame calls it: into a reused buffer, the whole background copied first.
void run_production(benchmark::State& state, const Scene& scene, Timing timing);
// The frame alone over the last result, which holds the background: like for like with the
// peers, which composite onto a destination that already holds it.
void run_placement_only(benchmark::State& state, const Scene& scene, Timing timing);
// The background copy alone, the part of `production` that is not placement.
void run_background_copy(benchmark::State& state, const Scene& scene, Timing timing);

enum class PixmanWay {
  src_r8g8b8,    // our own 24-bit buffers, PIXMAN_OP_SRC
  src_x8r8g8b8,  // 32-bit copies made beforehand, PIXMAN_OP_SRC: pixman's fastest
  over_a8r8g8b8  // 32-bit opaque frame, PIXMAN_OP_OVER: outside the frame keeps the background
};
void run_pixman(benchmark::State& state, const Scene& scene, Timing timing, PixmanWay way);

#ifdef TWIRLIX_BENCH_CAIRO
// cairo filling the turned frame's outline with the frame, nearest sampling, no antialiasing.
void run_cairo_fill(benchmark::State& state, const Scene& scene, Timing timing);
#endif

#ifdef TWIRLIX_BENCH_OPENCV
// cv::warpAffine, nearest, BORDER_TRANSPARENT, on Mats over our own 24-bit buffers.
void run_opencv_warp(benchmark::State& state, const Scene& scene, Timing timing);
#endif

}  // namespace bench::compose
