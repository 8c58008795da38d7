// The whole frame: Rotate_Frame through the platform layer on the headless display, set up as the
// effects set it up (EffectStage), against its bound: a memcpy of every copy a frame must make
// plus the placement of the frame pixels alone (`placement_only` of bench_compose_frame), and one
// memcpy of the frame's output (W × H), the floor of any frame that shows all of it; both measured
// in the same benchmark, frame by frame, so the ratios compare like with like. The same shape is
// drawn again and again, so every frame after the first changes only the turned picture's box
// and the strip. See bench/README.md.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "effect/compose/kernel_switch.h"
#include "effect/compose/kernels.h"
#include "effect/rotate_frame.h"
#include "effect/section_transfer.h"
#include "effect/stage.h"
#include "opening_frame_sizes.h"
#include "platform/display.h"

namespace {

// TWIRLIX_COMPOSE_KERNEL forces a kernel for the whole run (effect/compose/kernel_switch.h).
[[maybe_unused]] const bool kernel_switch_read =
    (effect::compose::apply_kernel_switch("bench_rotate_frame"), true);

using Clock = std::chrono::steady_clock;
using bench::Form;
using bench::frame_label;
using bench::frame_sizes;
using bench::FrameSize;
using effect::Bitmap24;

const Form forms[] = {{1920, 1080}, {3840, 2160}};
const double angles[] = {0.0, 0.3};

Bitmap24 random_picture(int width, int height, std::uint64_t seed) {
  Bitmap24 picture(width, height);
  std::mt19937_64 random(seed);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = picture.row(y);
    for (std::size_t i = 0; i < 3 * static_cast<std::size_t>(width); i += 8) {
      const std::uint64_t eight = random();
      std::memcpy(row + i, &eight,
                  std::min<std::size_t>(8, 3 * static_cast<std::size_t>(width) - i));
    }
  }
  return picture;
}

// Every frame is shown; no pause.
class ShowEveryFrame final : public effect::FrameSteps {
 public:
  bool show(int) override { return true; }
  void advance(bool) override {}
  void pause(bool) override {}
};

// A form filling a headless screen of its size, its picture in the source work context, and the
// stage prepared for frames, as the opening effect has them before its first frame.
class FrameStage {
 public:
  explicit FrameStage(const Form& form)
      : display_(platform::make_headless_display(random_picture(form.width, form.height, 1))),
        stage_(0, 0, form.width, form.height) {
    const platform::HBITMAP source = stage_.make_source_image(form.width, form.height);
    effect::write_rows(stage_.source_work(), source, random_picture(form.width, form.height, 2));
    platform::SelectObject(stage_.source_work(), source);
    stage_.prepare_frames();
    setup_ = stage_.frame_setup(form.width, form.height);
  }
  FrameStage(const FrameStage&) = delete;
  FrameStage& operator=(const FrameStage&) = delete;

  const effect::FrameSetup& setup() const { return setup_; }

 private:
  platform::DisplayScope display_;
  effect::EffectStage stage_;
  effect::FrameSetup setup_;
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void copy(Bitmap24& target, const Bitmap24& source) {
  std::memcpy(target.data(), source.data(), source.size_bytes());
}

// What a frame cannot do without, each on buffers of its own: the background copied into the
// output pixels, the output pixels into the output section, the section to the screen, the strip
// to the screen, the stretched rows into the frame section and the section into the frame
// pixels; and the placement of the frame pixels over the output.
class Bound {
 public:
  Bound(const Form& form, const FrameSize& size, double angle)
      : form_(form),
        size_(size),
        angle_(angle),
        background_(random_picture(form.width, form.height, 3)),
        output_(background_),
        section_(form.width, form.height),
        screen_(form.width, form.height),
        strip_(random_picture(form.width, 4, 4)),
        screen_strip_(form.width, 4),
        stretched_(random_picture(static_cast<int>(size.w), size.q, 5)),
        frame_section_(static_cast<int>(size.w), size.q),
        frame_(stretched_) {}

  struct Times {
    double copies = 0;
    double placement = 0;
    double output_copy = 0;  // one memcpy of the frame's output, W × H
  };

  Times measure() {
    const Clock::time_point copy_start = Clock::now();
    copy(screen_, output_);
    benchmark::ClobberMemory();
    const double output_copy = seconds_since(copy_start);
    const Clock::time_point start = Clock::now();
    copy(frame_section_, stretched_);
    copy(frame_, frame_section_);
    copy(output_, background_);
    copy(section_, output_);
    copy(screen_, section_);
    copy(screen_strip_, strip_);
    benchmark::ClobberMemory();
    const Clock::time_point placed = Clock::now();
    effect::compose::place_over(effect::compose::chosen_kernel(), output_, frame_,
                                {size_.w, size_.q, angle_, form_.width / 2, form_.height / 2});
    benchmark::ClobberMemory();
    const Clock::time_point end = Clock::now();
    return Times{std::chrono::duration<double>(placed - start).count(),
                 std::chrono::duration<double>(end - placed).count(), output_copy};
  }

 private:
  const Form form_;
  const FrameSize size_;
  const double angle_;
  const Bitmap24 background_;
  Bitmap24 output_, section_, screen_;
  const Bitmap24 strip_;
  Bitmap24 screen_strip_;
  const Bitmap24 stretched_;
  Bitmap24 frame_section_, frame_;
};

// Each frame is followed by one measure of the bound, outside the benchmark's own timing, so that
// both see the machine in the same state (it is shared, and its speed drifts); the ratio is the
// median of the ratios of each frame to the bound measured next to it.
void run_frame(benchmark::State& state, const Form& form, const FrameSize& size, double angle) {
  Bound bound(form, size, angle);
  FrameStage stage(form);
  ShowEveryFrame steps;
  const effect::FrameShape shape{size.w, size.q, angle};
  std::vector<double> frames, copies, placements, ratios, output_copies, to_memcpy;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    benchmark::DoNotOptimize(effect::Rotate_Frame(stage.setup(), shape, steps));
    const double frame = seconds_since(start);
    state.PauseTiming();
    const Bound::Times times = bound.measure();
    state.ResumeTiming();
    frames.push_back(frame);
    copies.push_back(times.copies);
    placements.push_back(times.placement);
    ratios.push_back(frame / (times.copies + times.placement));
    output_copies.push_back(times.output_copy);
    to_memcpy.push_back(frame / times.output_copy);
  }
  const double copies_median = median(copies), placement_median = median(placements);
  state.counters["frame_ms"] = 1e3 * median(frames);
  state.counters["copies_ms"] = 1e3 * copies_median;
  state.counters["placement_ms"] = 1e3 * placement_median;
  state.counters["bound_ms"] = 1e3 * (copies_median + placement_median);
  state.counters["ratio"] = median(ratios);
  state.counters["memcpy_ms"] = 1e3 * median(output_copies);
  state.counters["vs_memcpy"] = median(to_memcpy);
}

std::string angle_label(double angle) {
  return angle == 0 ? "unturned" : "turned_" + std::to_string(angle).substr(0, 3);
}

const bool registered = [] {
  for (const Form& form : forms) {
    for (const FrameSize& size : frame_sizes(form)) {
      for (const double angle : angles) {
        const std::string name = "frame/" + std::to_string(form.width) + "x" +
                                 std::to_string(form.height) + "/" + frame_label(size) + "/" +
                                 angle_label(angle);
        benchmark::RegisterBenchmark(name.c_str(), run_frame, form, size, angle)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.3);
      }
    }
  }
  return true;
}();

}  // namespace
