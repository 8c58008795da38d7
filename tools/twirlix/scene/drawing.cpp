/*
 * Draws rectangles, edges, text and ticks straight into a surface's pixels. Edges and the dots of
 * letters are built from fill_rect, which clips the whole rectangle once, while the tick goes
 * through put, which tests each pixel. Callers may therefore pass coordinates that are negative or
 * beyond the picture.
 */
#include "tools/twirlix/scene/drawing.h"

#include <algorithm>

#include "tools/twirlix/scene/bitmap_font.h"

namespace tools::twirlix {
namespace {

void put(platform::Surface& picture, int x, int y, platform::Color color) {
  if (x >= 0 && y >= 0 && x < picture.width() && y < picture.height()) {
    picture.set_pixel(x, y, color);
  }
}

}  // namespace

// A left of -3 with width 10 paints columns 0 to 6. A zero or negative size puts the end at or
// before the start, so nothing is painted; layouts for small pictures rely on this.
void fill_rect(platform::Surface& picture, const platform::Rect& area, platform::Color color) {
  const int left = std::max(area.left, 0);
  const int top = std::max(area.top, 0);
  const int right = std::min(area.left + area.width, picture.width());
  const int bottom = std::min(area.top + area.height, picture.height());
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) picture.set_pixel(x, y, color);
  }
}

void draw_edge(platform::Surface& picture, const platform::Rect& area, platform::Color light,
               platform::Color dark) {
  if (area.width <= 0 || area.height <= 0) return;
  const int right = area.left + area.width - 1;
  const int bottom = area.top + area.height - 1;
  fill_rect(picture, {area.left, area.top, area.width, 1}, light);
  fill_rect(picture, {area.left, area.top, 1, area.height}, light);
  // Dark comes after light and so owns the top right and bottom left corners.
  fill_rect(picture, {area.left, bottom, area.width, 1}, dark);
  fill_rect(picture, {right, area.top, 1, area.height}, dark);
}

void draw_text(platform::Surface& picture, int x, int y, std::string_view text,
               platform::Color color, int scale) {
  for (const char c : text) {
    const Glyph& glyph = glyph_for(c);
    for (int r = 0; r < kGlyphHeight; ++r) {
      for (int col = 0; col < kGlyphWidth; ++col) {
        // Column 0 tests bit 4 and column 4 tests bit 0, so the glyph is read from the left.
        if (glyph[static_cast<std::size_t>(r)] & (1u << (kGlyphWidth - 1 - col))) {
          fill_rect(picture, {x + col * scale, y + r * scale, scale, scale}, color);
        }
      }
    }
    x += kGlyphAdvance * scale;
  }
}

int text_width(std::string_view text, int scale) {
  return text_width(text) * scale;
}
int text_height(int scale) {
  return kGlyphHeight * scale;
}

void draw_check_mark(platform::Surface& picture, const platform::Rect& area,
                     platform::Color color) {
  // Down from the left third to the bottom, then up to the top right corner.
  const int low_x = area.left + area.width / 3;
  const int low_y = area.top + area.height - 2;
  for (int x = area.left; x <= low_x; ++x) {
    const int y = low_y - (low_x - x);
    put(picture, x, y, color);
    put(picture, x, y - 1, color);
  }
  const int right = area.left + area.width - 1;
  for (int x = low_x; x <= right; ++x) {
    // In a 9 × 9 area at the origin this rises from row 7 at column 3 to row 0 at column 8. The
    // second pixel keeps the stroke joined where a column climbs two rows, and max() avoids
    // dividing by zero when the stroke is one column wide.
    const int y = low_y - (x - low_x) * (area.height - 2) / std::max(1, right - low_x);
    put(picture, x, y, color);
    put(picture, x, y - 1, color);
  }
}

}  // namespace tools::twirlix
