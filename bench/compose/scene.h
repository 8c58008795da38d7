// What every way of one bench_compose_frame case shares: the form, the frame, the angle and the
// two pictures, the turn as the peers need it (from destination to frame), the turned frame's
// bounding box, and the share of pixels where a peer's picture equals ours.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "bench/opening_frame_sizes.h"
#include "effect/Bitmap24.h"
#include "effect/compose/geometry.h"

namespace bench::compose {

using effect::Bitmap24;

struct Scene {
  Form form;
  FrameSize size;
  double angle;
  std::shared_ptr<const Bitmap24> background;
  std::shared_ptr<const Bitmap24> frame;

  effect::compose::FrameGeometry geometry() const;
};

Bitmap24 random_picture(int width, int height, std::uint64_t seed);

// Items are frame pixels (w × q) for every way, so the rates compare directly.
void set_rate(benchmark::State& state, const Scene& scene);

// Destination → frame, in continuous coordinates (a pixel's centre at +0.5): frame x =
// xx·X + xy·Y + x0, frame y = yx·X + yy·Y + y0. Compose_Frame turns about the centre of frame
// pixel (w div 2, q div 2), counted from 1, and puts it on the centre of background pixel
// (cx − 1, cy − 1), counted from 0: the peers turn about the same two points.
struct Turn {
  double xx, xy, x0;
  double yx, yy, y0;
};
Turn turn_of(const Scene& scene);

// Frame → destination, the inverse of turn_of: where the frame's corner (x, y) lands.
struct Point {
  double x, y;
};
Point turned_corner(const Scene& scene, double x, double y);

struct Box {
  int x, y, width, height;
};
// The turned frame's bounding box, clipped to the form.
Box bounding_box(const Scene& scene);

// A 32-bit copy of a picture: blue, green, red, then `fourth` (0xFF: opaque for a8r8g8b8),
// rows of `stride` bytes (the width × 4 when 0).
std::vector<std::uint32_t> widened(const Bitmap24& picture, std::uint32_t fourth,
                                   std::size_t stride = 0);

// The share of the form's pixels where a peer's picture (0x00RRGGBB at x, y) equals ours. The
// peers map each destination pixel back to the frame, while Compose_Frame places each frame
// pixel twice, at its place and at its right neighbour, so they agree on most pixels but not
// all: this shows that both draw the same turned frame.
double share_alike(const Scene& scene, const std::function<std::uint32_t(int, int)>& peer_pixel);

// The same for a peer that draws into a 24-bit picture of the form's size.
double share_alike(const Scene& scene, const Bitmap24& peer);

}  // namespace bench::compose
