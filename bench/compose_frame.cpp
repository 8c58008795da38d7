// Compose_Frame's speed: the reference, the production kernel, and pixman turning the same frame
// onto the same background with nearest sampling. Items are frame pixels (w × q) in every case,
// so the rates compare directly. See bench/README.md for how to read the figures.

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "effect/compose/frame.h"
#include "effect/compose/kernel_switch.h"
#include "effect/compose/kernels.h"
#include "opening_frame_sizes.h"

namespace {

// TWIRLIX_COMPOSE_KERNEL forces a kernel for the whole run (effect/compose/kernel_switch.h).
[[maybe_unused]] const bool kernel_switch_read =
    (effect::compose::apply_kernel_switch("bench_compose_frame"), true);

using bench::Form;
using bench::frame_label;
using bench::frame_sizes;
using bench::FrameSize;
using effect::Bitmap24;

const Form forms[] = {{400, 300}, {1920, 1080}, {3840, 2160}};
const double angles[] = {0.0, 0.3, 1.5707963267948966, 2.5};

Bitmap24 random_picture(int width, int height, std::uint64_t seed) {
  Bitmap24 picture(width, height);
  std::mt19937_64 random(seed);
  std::uint8_t* const bytes = picture.data();
  for (std::size_t i = 0; i < picture.size_bytes(); i += 8) {
    const std::uint64_t eight = random();
    std::memcpy(bytes + i, &eight, std::min<std::size_t>(8, picture.size_bytes() - i));
  }
  return picture;
}

// What every benchmark of one case shares; the pictures are shared between cases.
struct Scene {
  Form form;
  FrameSize size;
  double angle;
  std::shared_ptr<const Bitmap24> background_picture;
  std::shared_ptr<const Bitmap24> frame_picture;
  const Bitmap24& background;
  const Bitmap24& frame;

  Scene(const Form& form_in, const FrameSize& size_in, double angle_in,
        std::shared_ptr<const Bitmap24> background_in, std::shared_ptr<const Bitmap24> frame_in)
      : form(form_in),
        size(size_in),
        angle(angle_in),
        background_picture(std::move(background_in)),
        frame_picture(std::move(frame_in)),
        background(*this->background_picture),
        frame(*this->frame_picture) {}
};

void set_rate(benchmark::State& state, const Scene& scene) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * scene.size.w *
                          scene.size.q);
}

void run_reference(benchmark::State& state, const Scene& scene) {
  for (auto _ : state) {
    Bitmap24 output = effect::compose::reference_compose_frame(
        scene.background, scene.frame,
        {scene.size.w, scene.size.q, scene.angle, scene.form.width / 2, scene.form.height / 2});
    benchmark::DoNotOptimize(output.data());
  }
  set_rate(state, scene);
}

// The production path as Rotate_Frame runs it: into a reused buffer, background copy included.
void run_production(benchmark::State& state, const Scene& scene) {
  Bitmap24 output(scene.form.width, scene.form.height);
  for (auto _ : state) {
    effect::compose::compose_frame_into(
        output, scene.background, scene.frame,
        {scene.size.w, scene.size.q, scene.angle, scene.form.width / 2, scene.form.height / 2});
    benchmark::DoNotOptimize(output.data());
    benchmark::ClobberMemory();
  }
  set_rate(state, scene);
}

// The frame alone over the last result, without the background copy: like for like with pixman,
// which composites onto a destination that already holds the background.
void run_placement_only(benchmark::State& state, const Scene& scene) {
  Bitmap24 output = scene.background;
  for (auto _ : state) {
    effect::compose::place_over(
        effect::compose::chosen_kernel(), output, scene.frame,
        {scene.size.w, scene.size.q, scene.angle, scene.form.width / 2, scene.form.height / 2});
    benchmark::DoNotOptimize(output.data());
    benchmark::ClobberMemory();
  }
  set_rate(state, scene);
}

struct ImageDeleter {
  void operator()(pixman_image_t* image) const { pixman_image_unref(image); }
};
using Image = std::unique_ptr<pixman_image_t, ImageDeleter>;

// A 32-bit copy of a picture: blue, green, red, then `fourth` (0xFF: opaque for a8r8g8b8).
std::vector<std::uint32_t> widened(const Bitmap24& picture, std::uint32_t fourth) {
  const auto width = static_cast<std::size_t>(picture.width());
  std::vector<std::uint32_t> pixels(width * static_cast<std::size_t>(picture.height()));
  for (int y = 0; y < picture.height(); ++y) {
    const std::uint8_t* row = picture.row(y);
    for (std::size_t x = 0; x < width; ++x) {
      const std::uint8_t* p = row + 3 * x;
      pixels[static_cast<std::size_t>(y) * width + x] =
          fourth << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
    }
  }
  return pixels;
}

// Destination → frame: the inverse of the turn about (cx, cy) onto the frame's pivot (hw, hq),
// with pixman's sampling at pixel centres.
void set_turn(pixman_image_t* source, const Scene& scene) {
  const double c = std::cos(scene.angle);
  const double s = std::sin(scene.angle);
  const double cx = scene.form.width / 2;
  const double cy = scene.form.height / 2;
  const double hw = scene.size.w / 2;
  const double hq = scene.size.q / 2;
  pixman_f_transform_t turn{};
  turn.m[0][0] = c;
  turn.m[0][1] = s;
  turn.m[0][2] = hw - c * cx - s * cy;
  turn.m[1][0] = -s;
  turn.m[1][1] = c;
  turn.m[1][2] = hq + s * cx - c * cy;
  turn.m[2][2] = 1;
  pixman_transform_t fixed;
  pixman_transform_from_pixman_f_transform(&fixed, &turn);
  pixman_image_set_transform(source, &fixed);
  pixman_image_set_filter(source, PIXMAN_FILTER_NEAREST, nullptr, 0);
}

struct Box {
  int x, y, width, height;
};

// The turned frame's bounding box, clipped to the form.
Box bounding_box(const Scene& scene) {
  const double c = std::fabs(std::cos(scene.angle));
  const double s = std::fabs(std::sin(scene.angle));
  const double half_width = (scene.size.w * c + scene.size.q * s) / 2 + 1;
  const double half_height = (scene.size.w * s + scene.size.q * c) / 2 + 1;
  const int cx = scene.form.width / 2;
  const int cy = scene.form.height / 2;
  const int left = std::max(0, static_cast<int>(std::floor(cx - half_width)));
  const int top = std::max(0, static_cast<int>(std::floor(cy - half_height)));
  const int right = std::min(scene.form.width, static_cast<int>(std::ceil(cx + half_width)));
  const int bottom = std::min(scene.form.height, static_cast<int>(std::ceil(cy + half_height)));
  return Box{left, top, right - left, bottom - top};
}

// The share of the output's pixels where pixman's picture equals ours: the two sample
// differently (pixman maps each destination pixel back, ours places each frame pixel twice), so
// they agree on most pixels but not all; this shows that both draw the same turned frame.
template <typename PixelOf>
double share_alike(const Scene& scene, PixelOf pixman_pixel) {
  Bitmap24 ours(scene.form.width, scene.form.height);
  effect::compose::compose_frame_into(
      ours, scene.background, scene.frame,
      {scene.size.w, scene.size.q, scene.angle, scene.form.width / 2, scene.form.height / 2});
  std::int64_t alike = 0;
  for (int y = 0; y < ours.height(); ++y) {
    for (int x = 0; x < ours.width(); ++x) {
      const std::uint8_t* p = ours.row(y) + 3 * x;
      const std::uint32_t mine = std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
      alike += mine == pixman_pixel(x, y);
    }
  }
  return static_cast<double>(alike) / (static_cast<double>(ours.width()) * ours.height());
}

enum class PixmanWay {
  src_r8g8b8,    // our own 24-bit buffers, PIXMAN_OP_SRC
  src_x8r8g8b8,  // 32-bit copies made beforehand, PIXMAN_OP_SRC: pixman's fastest
  over_a8r8g8b8  // 32-bit opaque frame, PIXMAN_OP_OVER: outside the frame keeps the background
};

void run_pixman(benchmark::State& state, const Scene& scene, PixmanWay way) {
  Bitmap24 destination_24 = scene.background;
  std::vector<std::uint32_t> frame_32;
  std::vector<std::uint32_t> destination_32;
  Image source;
  Image destination;
  if (way == PixmanWay::src_r8g8b8) {
    source.reset(pixman_image_create_bits(
        PIXMAN_r8g8b8, scene.frame.width(), scene.frame.height(),
        reinterpret_cast<std::uint32_t*>(const_cast<std::uint8_t*>(scene.frame.data())),
        static_cast<int>(scene.frame.stride())));
    destination.reset(
        pixman_image_create_bits(PIXMAN_r8g8b8, scene.form.width, scene.form.height,
                                 reinterpret_cast<std::uint32_t*>(destination_24.data()),
                                 static_cast<int>(destination_24.stride())));
  } else {
    const bool over = way == PixmanWay::over_a8r8g8b8;
    frame_32 = widened(scene.frame, over ? 0xFF : 0);
    destination_32 = widened(scene.background, 0);
    source.reset(pixman_image_create_bits(over ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8,
                                          scene.frame.width(), scene.frame.height(),
                                          frame_32.data(), scene.frame.width() * 4));
    destination.reset(pixman_image_create_bits(PIXMAN_x8r8g8b8, scene.form.width, scene.form.height,
                                               destination_32.data(), scene.form.width * 4));
  }
  set_turn(source.get(), scene);
  const pixman_op_t op = way == PixmanWay::over_a8r8g8b8 ? PIXMAN_OP_OVER : PIXMAN_OP_SRC;
  const Box box = bounding_box(scene);
  for (auto _ : state) {
    pixman_image_composite32(op, source.get(), nullptr, destination.get(), box.x, box.y, 0, 0,
                             box.x, box.y, box.width, box.height);
    benchmark::ClobberMemory();
  }
  state.counters["box_pixels"] = static_cast<double>(box.width) * box.height;
  state.counters["same_as_ours"] =
      way == PixmanWay::src_r8g8b8
          ? share_alike(scene,
                        [&](int x, int y) {
                          const std::uint8_t* p = destination_24.row(y) + 3 * x;
                          return std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
                        })
          : share_alike(scene, [&](int x, int y) {
              const auto at =
                  static_cast<std::size_t>(y) * static_cast<std::size_t>(scene.form.width) +
                  static_cast<std::size_t>(x);
              return destination_32[at] & 0xFFFFFF;
            });
  set_rate(state, scene);
}

// The background copy alone, which the production figures include.
void run_background_copy(benchmark::State& state, const Scene& scene) {
  Bitmap24 output(scene.form.width, scene.form.height);
  for (auto _ : state) {
    std::memcpy(output.data(), scene.background.data(), scene.background.size_bytes());
    benchmark::DoNotOptimize(output.data());
    benchmark::ClobberMemory();
  }
  set_rate(state, scene);
}

std::string angle_label(double angle) {
  if (angle == 1.5707963267948966) return "pi/2";
  std::string text = std::to_string(angle);
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  return text;
}

void register_all() {
  for (const Form& form : forms) {
    const std::string form_label = std::to_string(form.width) + "x" + std::to_string(form.height);
    const auto background =
        std::make_shared<const Bitmap24>(random_picture(form.width, form.height, 1));
    for (const FrameSize& size : frame_sizes(form)) {
      const auto frame =
          std::make_shared<const Bitmap24>(random_picture(static_cast<int>(size.w), size.q, 2));
      for (const double angle : angles) {
        const auto scene = std::make_shared<const Scene>(form, size, angle, background, frame);
        const std::string prefix =
            "compose/" + form_label + "/" + frame_label(size) + "/" + angle_label(angle) + "/";
        const auto add = [&](const std::string& name, auto run) {
          benchmark::RegisterBenchmark((prefix + name).c_str(), [scene,
                                                                 run](benchmark::State& state) {
            run(state, *scene);
          })->Unit(benchmark::kMicrosecond);
        };
        add("reference", run_reference);
        add("production", run_production);
        add("placement_only", run_placement_only);
        add("pixman_src_r8g8b8", [](benchmark::State& state, const Scene& s) {
          run_pixman(state, s, PixmanWay::src_r8g8b8);
        });
        add("pixman_src_x8r8g8b8", [](benchmark::State& state, const Scene& s) {
          run_pixman(state, s, PixmanWay::src_x8r8g8b8);
        });
        add("pixman_over_a8r8g8b8", [](benchmark::State& state, const Scene& s) {
          run_pixman(state, s, PixmanWay::over_a8r8g8b8);
        });
        if (angle == 0.0) add("background_copy", run_background_copy);
      }
    }
  }
}

const bool registered = (register_all(), true);

}  // namespace
