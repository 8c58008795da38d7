// pixman turning the frame onto the background with nearest sampling: on our own 24-bit buffers,
// or on 32-bit copies made beforehand.

#include <pixman.h>

#include <memory>
#include <vector>

#include "bench/compose/ways.h"

namespace bench::compose {
namespace {

// Unreferencing frees the image but not the pixels, which belong to the caller's buffers.
struct ImageDeleter {
  void operator()(pixman_image_t* image) const { pixman_image_unref(image); }
};
using Image = std::unique_ptr<pixman_image_t, ImageDeleter>;

// pixman maps destination to source and samples at pixel centres, so turn_of's coefficients go in
// unchanged, without the half-pixel shift OpenCV needs.
void set_turn(pixman_image_t* source, const Scene& scene) {
  const Turn turn = turn_of(scene);
  pixman_f_transform_t inverse{};
  inverse.m[0][0] = turn.xx;
  inverse.m[0][1] = turn.xy;
  inverse.m[0][2] = turn.x0;
  inverse.m[1][0] = turn.yx;
  inverse.m[1][1] = turn.yy;
  inverse.m[1][2] = turn.y0;
  // The zeroed rest of the bottom row and this 1 make the transform affine: no perspective
  // division changes x or y.
  inverse.m[2][2] = 1;
  pixman_transform_t fixed;
  // pixman samples with 16.16 fixed-point coefficients, so rounding here can move a sample near a
  // pixel's edge to its neighbour.
  pixman_transform_from_pixman_f_transform(&fixed, &inverse);
  pixman_image_set_transform(source, &fixed);
  pixman_image_set_filter(source, PIXMAN_FILTER_NEAREST, nullptr, 0);
}

// `stride` is in bytes and must be a multiple of 4, because pixman steps through rows in 32-bit
// words.
Image image_over(pixman_format_code_t format, int width, int height, void* bits,
                 std::size_t stride) {
  return Image(pixman_image_create_bits(format, width, height, static_cast<std::uint32_t*>(bits),
                                        static_cast<int>(stride)));
}

}  // namespace

void run_pixman(benchmark::State& state, const Scene& scene, Timing timing, PixmanWay way) {
  Bitmap24 destination_24 = *scene.background;
  // The buffers are declared before the images that point into them, so they are destroyed after
  // them. Filling the vectors must also come before image_over takes their data pointers.
  std::vector<std::uint32_t> frame_32;
  std::vector<std::uint32_t> destination_32;
  Image source;
  Image destination;
  const int width = scene.form.width;
  const int height = scene.form.height;
  if (way == PixmanWay::src_r8g8b8) {
    source = image_over(PIXMAN_r8g8b8, scene.frame->width(), scene.frame->height(),
                        const_cast<std::uint8_t*>(scene.frame->data()), scene.frame->stride());
    destination =
        image_over(PIXMAN_r8g8b8, width, height, destination_24.data(), destination_24.stride());
  } else {
    const bool over = way == PixmanWay::over_a8r8g8b8;
    // OVER reads the fourth byte as alpha, so 0xFF makes the frame opaque; with 0 it would be
    // taken as transparent. The x8 format ignores that byte.
    frame_32 = widened(*scene.frame, over ? 0xFF : 0);
    destination_32 = widened(*scene.background, 0);
    source = image_over(over ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8, scene.frame->width(),
                        scene.frame->height(), frame_32.data(),
                        static_cast<std::size_t>(scene.frame->width()) * 4);
    destination = image_over(PIXMAN_x8r8g8b8, width, height, destination_32.data(),
                             static_cast<std::size_t>(width) * 4);
  }
  set_turn(source.get(), scene);
  // Samples outside the frame are transparent. OVER leaves the background there, while SRC writes
  // black into the box's corners, which same_as_ours then counts as differing.
  const pixman_op_t op = way == PixmanWay::over_a8r8g8b8 ? PIXMAN_OP_OVER : PIXMAN_OP_SRC;
  const Box box = bounding_box(scene);
  // The source origin is given in destination space, before the transform, so it repeats the box's
  // corner; 0, 0 would shift the frame by the box's offset.
  time_frames(state, timing.caches, timing.evictor, [&] {
    pixman_image_composite32(op, source.get(), nullptr, destination.get(), box.x, box.y, 0, 0,
                             box.x, box.y, box.width, box.height);
  });
  state.counters["box_pixels"] = static_cast<double>(box.width) * box.height;
  if (timing.caches == Caches::warm) {
    state.counters["same_as_ours"] =
        way == PixmanWay::src_r8g8b8 ? share_alike(scene, destination_24)
                                     : share_alike(scene, [&](int x, int y) {
                                         // Rows are packed at `width` words, matching widened's
                                         // default stride. The mask clears the fourth byte, since
                                         // share_alike compares whole words.
                                         return destination_32[static_cast<std::size_t>(y) *
                                                                   static_cast<std::size_t>(width) +
                                                               static_cast<std::size_t>(x)] &
                                                0xFFFFFF;
                                       });
  }
  set_rate(state, scene);
}

}  // namespace bench::compose
