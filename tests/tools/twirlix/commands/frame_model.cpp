/*
 * Builds the screens that tests can compare with real ones, pixel by pixel. The unturned frame
 * starts as a copy of the desktop, gets the scaled form drawn over it through stored_pixel, and
 * last has four rows put back from the desktop. Positions are worked out in the form's own
 * coordinates and moved by its place on the screen just before a pixel is read or written, with
 * inside guarding the edges.
 */
#include "tests/tools/twirlix/commands/frame_model.h"

#include <cstdint>

namespace tools_test {
namespace {

bool inside(const platform::Surface& s, std::int64_t x, std::int64_t y) {
  return x >= 0 && y >= 0 && x < s.width() && y < s.height();
}

platform::Color stored_pixel(const platform::Surface& desktop, const platform::Surface& form,
                             FormPlace at, int x, int y) {
  if (y == form.height() - 1 || !inside(desktop, at.left + x, at.top + y)) return {};
  return form.pixel(x, y);
}

}  // namespace

platform::Surface expected_unturned_frame(const platform::Surface& desktop,
                                          const platform::Surface& form, FormPlace at, int w,
                                          int q) {
  platform::Surface screen = desktop;
  const std::int64_t W = form.width(), H = form.height();
  const auto put = [&](std::int64_t col, std::int64_t row, platform::Color color) {
    if (col < 0 || row < 0 || col >= W || row >= H) return;  // outside the form's rectangle
    if (inside(screen, at.left + col, at.top + row)) {
      screen.set_pixel(static_cast<int>(at.left + col), static_cast<int>(at.top + row), color);
    }
  };
  for (int j = 0; j < q; ++j) {
    for (int i = 0; i < w; ++i) {
      // Takes the middle of each frame pixel: with W = 8 and w = 2, columns 0 and 1 read source
      // columns 2 and 6.
      const int sx = static_cast<int>((2 * i + 1) * W / (2 * w));
      const int sy = static_cast<int>((2 * j + 1) * H / (2 * q));
      const platform::Color color =
          j == q - 1 ? platform::Color{} : stored_pixel(desktop, form, at, sx, sy);
      const std::int64_t col = i - w / 2 + W / 2;
      const std::int64_t row = j - q / 2 + H / 2;
      put(col, row, color);
      // The next i overwrites this copy, so it lasts just after the final column: w = 4 in W = 10
      // fills columns 3 to 6, and 7 repeats 6.
      put(col + 1, row, color);
    }
  }
  // Must follow the drawing, which may have reached rows H - 2 and H - 1.
  for (std::int64_t row = H - 2; row < H + 2; ++row) {
    for (std::int64_t col = 0; col < W; ++col) {
      const std::int64_t x = at.left + col, y = at.top + row;
      if (inside(screen, x, y)) {
        screen.set_pixel(static_cast<int>(x), static_cast<int>(y),
                         desktop.pixel(static_cast<int>(x), static_cast<int>(y)));
      }
    }
  }
  return screen;
}

platform::Surface desktop_with_form(const platform::Surface& desktop, const platform::Surface& form,
                                    FormPlace at) {
  platform::Surface screen = desktop;
  platform::copy_clipped(screen, at.left, at.top, form.width(), form.height(), form, 0, 0);
  return screen;
}

// Walks a's size, so b must be at least as large.
int differences_outside_form(const platform::Surface& a, const platform::Surface& b,
                             const platform::Surface& form, FormPlace at) {
  int count = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const bool in_form = x >= at.left && x < at.left + form.width() && y >= at.top &&
                           y < at.top + form.height() + 2;
      if (!in_form && !(a.pixel(x, y) == b.pixel(x, y))) ++count;
    }
  }
  return count;
}

}  // namespace tools_test
