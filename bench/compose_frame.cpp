// Compose_Frame's speed: the reference, the production kernel and the placement alone, against
// pixman, cairo and OpenCV turning the same frame onto the same background with nearest
// sampling, single-threaded, with warm caches and (for the large forms' opening and full frames
// at 0.3 and 2.5 radians) cold ones. Items are frame pixels (w × q) in every case, so the rates
// compare directly. See bench/README.md for how to read the figures.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/compose/caches.h"
#include "bench/compose/scene.h"
#include "bench/compose/ways.h"
#include "bench/opening_frame_sizes.h"
#include "effect/compose/kernel_switch.h"

namespace {

// TWIRLIX_COMPOSE_KERNEL forces a kernel for the whole run (effect/compose/kernel_switch.h).
[[maybe_unused]] const bool kernel_switch_read =
    (effect::compose::apply_kernel_switch("bench_compose_frame"), true);

using bench::Form;
using bench::FrameSize;
using bench::compose::CacheEvictor;
using bench::compose::Caches;
using bench::compose::PixmanWay;
using bench::compose::Scene;
using bench::compose::Timing;

const Form forms[] = {{400, 300}, {1920, 1080}, {3840, 2160}};
const double angles[] = {0.0, 0.3, 1.5707963267948966, 2.5};

std::string angle_label(double angle) {
  if (angle == 1.5707963267948966) return "pi/2";
  std::string text = std::to_string(angle);
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  return text;
}

// The cases measured with cold caches too: the large forms' opening and full frames, turned.
bool measured_cold(const Form& form, const FrameSize& size, double angle) {
  return form.width >= 1920 && size.name != "mid" && (angle == 0.3 || angle == 2.5);
}

using Way = void (*)(benchmark::State&, const Scene&, Timing);

struct NamedWay {
  const char* name;
  Way run;
  bool cold;  // also measured with cold caches
};

const NamedWay ways[] = {
    {"reference", bench::compose::run_reference, false},
    {"production", bench::compose::run_production, true},
    {"placement_only", bench::compose::run_placement_only, true},
    {"pixman_src_r8g8b8",
     [](benchmark::State& state, const Scene& scene, Timing timing) {
       bench::compose::run_pixman(state, scene, timing, PixmanWay::src_r8g8b8);
     },
     true},
    {"pixman_src_x8r8g8b8",
     [](benchmark::State& state, const Scene& scene, Timing timing) {
       bench::compose::run_pixman(state, scene, timing, PixmanWay::src_x8r8g8b8);
     },
     true},
    {"pixman_over_a8r8g8b8",
     [](benchmark::State& state, const Scene& scene, Timing timing) {
       bench::compose::run_pixman(state, scene, timing, PixmanWay::over_a8r8g8b8);
     },
     true},
#ifdef TWIRLIX_BENCH_CAIRO
    {"cairo_fill", bench::compose::run_cairo_fill, true},
#endif
#ifdef TWIRLIX_BENCH_OPENCV
    {"opencv_warp", bench::compose::run_opencv_warp, true},
#endif
};

void register_all() {
  const auto evictor = std::make_shared<CacheEvictor>();
  for (const Form& form : forms) {
    const std::string form_label = std::to_string(form.width) + "x" + std::to_string(form.height);
    const auto background = std::make_shared<const bench::compose::Bitmap24>(
        bench::compose::random_picture(form.width, form.height, 1));
    for (const FrameSize& size : bench::frame_sizes(form)) {
      const auto frame = std::make_shared<const bench::compose::Bitmap24>(
          bench::compose::random_picture(static_cast<int>(size.w), size.q, 2));
      for (const double angle : angles) {
        const auto scene =
            std::make_shared<const Scene>(Scene{form, size, angle, background, frame});
        const std::string prefix = "compose/" + form_label + "/" + bench::frame_label(size) + "/" +
                                   angle_label(angle) + "/";
        const auto add = [&](const std::string& name, Way run, Caches caches) {
          auto* registered = benchmark::RegisterBenchmark(
              (prefix + name + (caches == Caches::cold ? "/cold" : "")).c_str(),
              [scene, evictor, run, caches](benchmark::State& state) {
                run(state, *scene, Timing{caches, *evictor});
              });
          registered->Unit(benchmark::kMicrosecond);
          if (caches == Caches::cold) registered->UseManualTime();
        };
        for (const NamedWay& way : ways) {
          add(way.name, way.run, Caches::warm);
          if (way.cold && measured_cold(form, size, angle)) add(way.name, way.run, Caches::cold);
        }
        if (angle == 0.0) add("background_copy", bench::compose::run_background_copy, Caches::warm);
      }
    }
  }
}

const bool registered = (register_all(), true);

}  // namespace
