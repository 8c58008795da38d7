/*
 * Builds pictures over fresh or reused memory, gives that memory back, and reads, writes and
 * copies their pixels. Width, height, stride and the byte vector are set together, so an empty
 * surface has zero sizes and no bytes. Pad bytes are kept at zero because comparing two surfaces
 * compares their whole vectors.
 */
#include "platform/surface.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <utility>

namespace platform {

Surface::Surface(int width, int height) {
  if (width <= 0 || height <= 0) return;
  width_ = width;
  height_ = height;
  stride_ = dib_stride(static_cast<std::uint64_t>(width));
  bytes_.assign(stride_ * static_cast<std::size_t>(height), 0);
}

Surface::Surface(int width, int height, std::vector<std::uint8_t> storage)
    : bytes_(std::move(storage)) {
  bytes_.clear();  // an empty surface still holds the memory for the next
  if (width <= 0 || height <= 0) return;
  width_ = width;
  height_ = height;
  stride_ = dib_stride(static_cast<std::uint64_t>(width));
  bytes_.assign(stride_ * static_cast<std::size_t>(height), 0);
}

Surface Surface::uncleared(int width, int height, std::vector<std::uint8_t> storage) {
  Surface surface;
  if (width <= 0 || height <= 0) {
    surface.bytes_ = std::move(storage);
    surface.bytes_.clear();
    return surface;
  }
  surface.width_ = width;
  surface.height_ = height;
  surface.stride_ = dib_stride(static_cast<std::uint64_t>(width));
  surface.bytes_ = std::move(storage);
  // Not cleared first, unlike in the constructor: resize keeps the old bytes up to the new size,
  // which is what saves the work.
  surface.bytes_.resize(surface.stride_ * static_cast<std::size_t>(height));  // new bytes are zero
  const std::size_t used = 3 * static_cast<std::size_t>(width);
  // A width of 5 uses 15 bytes of a 16-byte stride, leaving one to clear in each row; a width of 4
  // uses all 12 and skips the loop.
  if (used != surface.stride_) {
    for (int y = 0; y < height; ++y) std::memset(surface.row(y) + used, 0, surface.stride_ - used);
  }
  return surface;
}

std::vector<std::uint8_t> Surface::release_storage() {
  width_ = 0;
  height_ = 0;
  stride_ = 0;
  // The exchange leaves a vector that is surely empty, so empty() agrees with the zeroed sizes.
  return std::exchange(bytes_, {});
}

Color Surface::pixel(int x, int y) const {
  assert(x >= 0 && x < width_ && y >= 0 && y < height_);
  const std::uint8_t* p = row(y) + 3 * static_cast<std::size_t>(x);
  return Color{p[0], p[1], p[2]};
}

void Surface::set_pixel(int x, int y, Color color) {
  assert(x >= 0 && x < width_ && y >= 0 && y < height_);
  std::uint8_t* p = row(y) + 3 * static_cast<std::size_t>(x);
  p[0] = color.blue;
  p[1] = color.green;
  p[2] = color.red;
}

void Surface::fill(Color color) {
  // Goes pixel by pixel, so the padding stays untouched.
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) set_pixel(x, y, color);
}

void copy_clipped(Surface& target, int x, int y, int width, int height, const Surface& source,
                  int source_x, int source_y) {
  // Clip in 64 bits: positions and sizes come from callers and may be anything.
  std::int64_t tx = x, ty = y, sx = source_x, sy = source_y, w = width, h = height;
  if (w <= 0 || h <= 0) return;
  // Moves both starts by the same amount, so each pixel keeps its partner. With x -3, source_x -5
  // and width 10 the shift is 5: x becomes 2, source_x 0 and the width 5.
  const auto clip_low = [&](std::int64_t& a, std::int64_t& b, std::int64_t& size) {
    const std::int64_t shift = std::max<std::int64_t>({0, -a, -b});
    a += shift;
    b += shift;
    size -= shift;
  };
  clip_low(tx, sx, w);
  clip_low(ty, sy, h);
  // The starts are no longer negative, so only the far edges remain. A start beyond either surface
  // makes the size negative, and the next test returns.
  w = std::min<std::int64_t>({w, target.width() - tx, source.width() - sx});
  h = std::min<std::int64_t>({h, target.height() - ty, source.height() - sy});
  if (w <= 0 || h <= 0) return;
  for (std::int64_t r = 0; r < h; ++r) {
    // memmove allows the two ranges of a row to overlap, as when a surface is copied sideways onto
    // itself.
    std::memmove(target.row(static_cast<int>(ty + r)) + 3 * tx,
                 source.row(static_cast<int>(sy + r)) + 3 * sx, static_cast<std::size_t>(3 * w));
  }
}

}  // namespace platform
