// The few drawing operations the built-in sample pictures need: filled rectangles, the raised
// and sunken edges of classic window controls, lines of text in the built-in font, and a
// check mark. Everything is clipped to the picture, so a layout too big for a small picture
// simply loses what falls outside.
#pragma once

#include <string_view>

#include "platform/display.h"
#include "platform/surface.h"

namespace tools::twirlix {

void fill_rect(platform::Surface& picture, const platform::Rect& area, platform::Color color);

// A one-pixel edge on each side of `area`: `light` on the top and left, `dark` on the bottom and
// right (swap them for a sunken edge).
void draw_edge(platform::Surface& picture, const platform::Rect& area, platform::Color light,
               platform::Color dark);

// `scale` pixels per font pixel; (x, y) is the top left corner of the first character.
void draw_text(platform::Surface& picture, int x, int y, std::string_view text,
               platform::Color color, int scale = 1);
int text_width(std::string_view text, int scale);
int text_height(int scale);

// A tick two pixels thick inside `area`.
void draw_check_mark(platform::Surface& picture, const platform::Rect& area, platform::Color color);

// Colour from 0xRRGGBB.
constexpr platform::Color rgb(unsigned value) {
  return platform::Color{static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                         static_cast<std::uint8_t>(value >> 16)};
}

}  // namespace tools::twirlix
