// Surface: a 24-bit picture in the layout every part of the system shares: rows from the top
// down, three bytes per pixel in blue, green, red order, each row padded with zero bytes to a
// multiple of four. The screen of a headless Display, the content of its windows and the
// memory of a DIB section are all Surfaces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/api.h"

namespace platform {

// Bytes in one row of a 24-bit picture `width` pixels wide: width × 3 rounded up to a
// multiple of 4. Computed in 64 bits so that no width can wrap it.
constexpr std::size_t dib_stride(std::uint64_t width) {
  return static_cast<std::size_t>((width * 3 + 3) & ~std::uint64_t{3});
}

struct Color {
  std::uint8_t blue = 0;
  std::uint8_t green = 0;
  std::uint8_t red = 0;
  friend bool operator==(const Color&, const Color&) = default;
};

class TWIRLIX_PLATFORM_API Surface {
 public:
  Surface() = default;
  // All bytes zero: black pixels and zero padding. A width or height of 0 gives an empty surface.
  Surface(int width, int height);
  // The same over `storage`, whose memory is reused when it holds enough (a fresh allocation's
  // pages are faulted in and cleared by the system, which costs far more than clearing them
  // again while they are warm). The bytes are zeroed all the same.
  Surface(int width, int height, std::vector<std::uint8_t> storage);

  // The same, but only the pad bytes are cleared: the pixels hold whatever `storage` held. For a
  // caller about to write the pixels, that clears itself those it does not write.
  static Surface uncleared(int width, int height, std::vector<std::uint8_t> storage);

  // Gives the memory back for another Surface, leaving this one empty.
  std::vector<std::uint8_t> release_storage();

  int width() const { return width_; }
  int height() const { return height_; }
  std::size_t stride() const { return stride_; }
  bool empty() const { return bytes_.empty(); }

  std::uint8_t* row(int y) { return bytes_.data() + static_cast<std::size_t>(y) * stride_; }
  const std::uint8_t* row(int y) const {
    return bytes_.data() + static_cast<std::size_t>(y) * stride_;
  }
  std::uint8_t* data() { return bytes_.data(); }
  const std::uint8_t* data() const { return bytes_.data(); }
  std::size_t size_bytes() const { return bytes_.size(); }

  // Pixel access for tests and tools; (x, y) must lie inside.
  Color pixel(int x, int y) const;
  void set_pixel(int x, int y, Color color);
  void fill(Color color);

  friend bool operator==(const Surface&, const Surface&) = default;

 private:
  int width_ = 0;
  int height_ = 0;
  std::size_t stride_ = 0;
  std::vector<std::uint8_t> bytes_;
};

// Copies the part of a width × height rectangle that lies inside both surfaces, from
// (source_x, source_y) of `source` to (x, y) of `target`. Pixels outside either keep their bytes.
TWIRLIX_PLATFORM_API void copy_clipped(Surface& target, int x, int y, int width, int height,
                                       const Surface& source, int source_x, int source_y);

}  // namespace platform
