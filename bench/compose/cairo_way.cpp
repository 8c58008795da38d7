// cairo filling the turned frame's outline with the frame as its source: nearest sampling, no
// antialiasing (a pixel is filled when its centre lies inside), onto a destination that holds the
// background. cairo has no 24-bit format, so both pictures are 32-bit RGB24 copies made
// beforehand, in cairo's own stride.

#include <cairo.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "bench/compose/ways.h"

namespace bench::compose {
namespace {

struct SurfaceDeleter {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct PatternDeleter {
  void operator()(cairo_pattern_t* pattern) const { cairo_pattern_destroy(pattern); }
};
struct ContextDeleter {
  void operator()(cairo_t* context) const { cairo_destroy(context); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Pattern = std::unique_ptr<cairo_pattern_t, PatternDeleter>;
using Context = std::unique_ptr<cairo_t, ContextDeleter>;

// A 32-bit copy of `picture` and the cairo surface over it.
struct Picture32 {
  std::size_t stride;
  std::vector<std::uint32_t> pixels;
  Surface surface;
};

Picture32 picture_32(const Bitmap24& picture) {
  Picture32 copy;
  copy.stride =
      static_cast<std::size_t>(cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, picture.width()));
  copy.pixels = widened(picture, 0, copy.stride);
  copy.surface.reset(cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(copy.pixels.data()), CAIRO_FORMAT_RGB24, picture.width(),
      picture.height(), static_cast<int>(copy.stride)));
  if (cairo_surface_status(copy.surface.get()) != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error("cairo: no image surface");
  }
  return copy;
}

// The frame as a pattern in the destination's space: the turn back to the frame, nearest.
Pattern turned_frame(const Scene& scene, cairo_surface_t* frame) {
  Pattern pattern(cairo_pattern_create_for_surface(frame));
  const Turn turn = turn_of(scene);
  cairo_matrix_t matrix;
  cairo_matrix_init(&matrix, turn.xx, turn.yx, turn.xy, turn.yy, turn.x0, turn.y0);
  cairo_pattern_set_matrix(pattern.get(), &matrix);
  cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_NEAREST);
  cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_NONE);
  return pattern;
}

void outline_frame(cairo_t* context, const Scene& scene) {
  const auto w = static_cast<double>(scene.size.w);
  const auto q = static_cast<double>(scene.size.q);
  const Point corners[] = {turned_corner(scene, 0, 0), turned_corner(scene, w, 0),
                           turned_corner(scene, w, q), turned_corner(scene, 0, q)};
  cairo_move_to(context, corners[0].x, corners[0].y);
  for (int i = 1; i < 4; ++i) cairo_line_to(context, corners[i].x, corners[i].y);
  cairo_close_path(context);
}

}  // namespace

void run_cairo_fill(benchmark::State& state, const Scene& scene, Timing timing) {
  Picture32 frame = picture_32(*scene.frame);
  Picture32 destination = picture_32(*scene.background);
  const Context context(cairo_create(destination.surface.get()));
  const Pattern pattern = turned_frame(scene, frame.surface.get());
  cairo_set_source(context.get(), pattern.get());
  cairo_set_antialias(context.get(), CAIRO_ANTIALIAS_NONE);
  outline_frame(context.get(), scene);
  time_frames(state, timing.caches, timing.evictor, [&] { cairo_fill_preserve(context.get()); });
  cairo_surface_flush(destination.surface.get());
  if (cairo_status(context.get()) != CAIRO_STATUS_SUCCESS) {
    state.SkipWithError("cairo failed to fill");
    return;
  }
  if (timing.caches == Caches::warm) {
    const std::size_t words = destination.stride / 4;
    state.counters["same_as_ours"] = share_alike(scene, [&](int x, int y) {
      return destination.pixels[static_cast<std::size_t>(y) * words + static_cast<std::size_t>(x)] &
             0xFFFFFF;
    });
  }
  set_rate(state, scene);
}

}  // namespace bench::compose
