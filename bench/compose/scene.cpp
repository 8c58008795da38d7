/*
 * Makes seeded noise pictures and supplies the geometry and pixel comparison that set the peer
 * libraries against compose_frame_into. One pair of pivots feeds both turn_of, which maps
 * destination to frame, and turned_corner, its inverse, so the two must change together. The
 * turned corners give bounding_box its extent, and share_alike composes the scene afresh to
 * compare it with what a peer drew.
 */
#include "bench/compose/scene.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "effect/compose/frame.h"

namespace bench::compose {

effect::compose::FrameGeometry Scene::geometry() const {
  return {size.w, size.q, angle, form.width / 2, form.height / 2};
}

Bitmap24 random_picture(int width, int height, std::uint64_t seed) {
  Bitmap24 picture(width, height);
  std::mt19937_64 random(seed);
  std::uint8_t* const bytes = picture.data();
  // Eight bytes come from each draw, and the last copy is cut to what remains: 20 bytes are filled
  // as 8, 8 and 4. The same seed repeats the same picture.
  for (std::size_t i = 0; i < picture.size_bytes(); i += 8) {
    const std::uint64_t eight = random();
    std::memcpy(bytes + i, &eight, std::min<std::size_t>(8, picture.size_bytes() - i));
  }
  return picture;
}

void set_rate(benchmark::State& state, const Scene& scene) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * scene.size.w *
                          scene.size.q);
}

namespace {

// The two pivots in continuous coordinates: the centre of frame pixel hw − 1 (from 0) and of
// background pixel cx − 1.
struct Pivots {
  double frame_x, frame_y, form_x, form_y;
};

// The halves are integer divisions, as in Scene::geometry, and must stay so for odd sizes: a width
// of 400 gives 199.5, the centre of pixel 199, and 101 gives 49.5.
Pivots pivots_of(const Scene& scene) {
  return Pivots{static_cast<double>(scene.size.w / 2) - 0.5,
                static_cast<double>(scene.size.q / 2) - 0.5,
                static_cast<double>(scene.form.width / 2) - 0.5,
                static_cast<double>(scene.form.height / 2) - 0.5};
}

}  // namespace

// The offsets are chosen so that the form's pivot maps exactly to the frame's. For a 100 × 60
// frame on a 400 × 300 form at angle 0, x0 = 49.5 − 199.5 = −150 and y0 = 29.5 − 149.5 = −120, so
// the frame starts at (150, 120).
Turn turn_of(const Scene& scene) {
  const double c = std::cos(scene.angle);
  const double s = std::sin(scene.angle);
  const Pivots p = pivots_of(scene);
  return Turn{c,  s, p.frame_x - c * p.form_x - s * p.form_y,
              -s, c, p.frame_y + s * p.form_x - c * p.form_y};
}

Point turned_corner(const Scene& scene, double x, double y) {
  const double c = std::cos(scene.angle);
  const double s = std::sin(scene.angle);
  const Pivots p = pivots_of(scene);
  const double dx = x - p.frame_x;
  const double dy = y - p.frame_y;
  return Point{c * dx - s * dy + p.form_x, s * dx + c * dy + p.form_y};
}

Box bounding_box(const Scene& scene) {
  const auto w = static_cast<double>(scene.size.w);
  const auto q = static_cast<double>(scene.size.q);
  const Point corners[] = {turned_corner(scene, 0, 0), turned_corner(scene, w, 0),
                           turned_corner(scene, 0, q), turned_corner(scene, w, q)};
  double left = corners[0].x, right = corners[0].x, top = corners[0].y, bottom = corners[0].y;
  for (const Point& corner : corners) {
    left = std::min(left, corner.x);
    right = std::max(right, corner.x);
    top = std::min(top, corner.y);
    bottom = std::max(bottom, corner.y);
  }
  // One spare pixel on each side allows for rounding at the edges. The 100 × 60 example spans 150
  // to 250 across, giving x = 149, x_end = 251 and a width of 102.
  const int x = std::max(0, static_cast<int>(std::floor(left)) - 1);
  const int y = std::max(0, static_cast<int>(std::floor(top)) - 1);
  const int x_end = std::min(scene.form.width, static_cast<int>(std::ceil(right)) + 1);
  const int y_end = std::min(scene.form.height, static_cast<int>(std::ceil(bottom)) + 1);
  // A frame wholly off the form would give a negative extent, which becomes 0.
  return Box{x, y, std::max(0, x_end - x), std::max(0, y_end - y)};
}

std::vector<std::uint32_t> widened(const Bitmap24& picture, std::uint32_t fourth,
                                   std::size_t stride) {
  const auto width = static_cast<std::size_t>(picture.width());
  // A given stride must be a multiple of 4 and hold at least `width` words. Padding words at a
  // row's end stay 0.
  const std::size_t words = stride == 0 ? width : stride / 4;
  std::vector<std::uint32_t> pixels(words * static_cast<std::size_t>(picture.height()));
  for (int y = 0; y < picture.height(); ++y) {
    const std::uint8_t* row = picture.row(y);
    for (std::size_t x = 0; x < width; ++x) {
      const std::uint8_t* p = row + 3 * x;
      // Bytes 0x10, 0x20, 0x30 with a fourth of 0xFF become 0xFF302010.
      pixels[static_cast<std::size_t>(y) * words + x] =
          fourth << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
    }
  }
  return pixels;
}

// The whole form is counted, including background that no way touches, so a small frame yields a
// high share even where its own pixels differ.
double share_alike(const Scene& scene, const std::function<std::uint32_t(int, int)>& peer_pixel) {
  Bitmap24 ours(scene.form.width, scene.form.height);
  effect::compose::compose_frame_into(ours, *scene.background, *scene.frame, scene.geometry());
  std::int64_t alike = 0;
  for (int y = 0; y < ours.height(); ++y) {
    for (int x = 0; x < ours.width(); ++x) {
      const std::uint8_t* p = ours.row(y) + 3 * x;
      const std::uint32_t mine = std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
      // peer_pixel must return its top byte as 0, or no pixel would match.
      alike += mine == peer_pixel(x, y);
    }
  }
  return static_cast<double>(alike) / (static_cast<double>(ours.width()) * ours.height());
}

double share_alike(const Scene& scene, const Bitmap24& peer) {
  return share_alike(scene, [&](int x, int y) {
    const std::uint8_t* p = peer.row(y) + 3 * x;
    return std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
  });
}

}  // namespace bench::compose
