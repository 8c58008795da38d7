// Canvas: the pixels a device context draws on and copies from. For a memory context that is its
// selected bitmap (the stock 1 × 1 bitmap reads as black and keeps nothing written to it); for a
// screen context the current Display's screen.
#pragma once

#include <optional>

#include "platform/layer/gdi/objects.h"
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
  // The DIB section selected, and its handle number; null and 0 for the screen and the stock
  // bitmap.
  DibSection* section() const { return section_; }
  std::int64_t section_number() const { return section_number_; }

  // Before anything writes the section's pixels other than a tracked row write.
  void untrack() const;

 private:
  Canvas(const Surface* source, Surface* target) : source_(source), target_(target) {}
  Canvas(DibSection& section, std::int64_t number)
      : source_(&section.pixels),
        target_(&section.pixels),
        section_(&section),
        section_number_(number) {}

  const Surface* source_ = nullptr;  // null: the screen
  Surface* target_ = nullptr;        // null: the screen, or the stock bitmap when source_ is set
  DibSection* section_ = nullptr;
  std::int64_t section_number_ = 0;
};

}  // namespace platform::layer
