// Canvas: the pixels a device context draws on and copies from. For a memory context that is its
// selected bitmap (the stock 1 × 1 bitmap reads as black and keeps nothing written to it); for a
// screen context the current Display's screen.
#pragma once

#include <optional>

#include "platform/surface.h"
#include "platform/win32.h"

namespace platform::layer {

class Canvas {
 public:
  // Nothing for a null or unknown handle.
  static std::optional<Canvas> of(HDC dc);

  int width() const;
  int height() const;

  // As Display::read and Display::write: bytes outside the canvas are left or dropped.
  void read(int x, int y, Surface& target) const;
  void write(int x, int y, const Surface& source);

  // The bitmap's own pixels, for copies that need no detour; null for the screen.
  const Surface* pixels() const { return source_; }
  Surface* writable_pixels() const { return target_; }

 private:
  Canvas(const Surface* source, Surface* target) : source_(source), target_(target) {}

  const Surface* source_ = nullptr;  // null: the screen
  Surface* target_ = nullptr;        // null: the screen, or the stock bitmap when source_ is set
};

}  // namespace platform::layer
