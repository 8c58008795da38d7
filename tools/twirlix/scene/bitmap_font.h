// A tiny built-in 5 × 7 bitmap font for the labels of the sample pictures, so that they look the
// same everywhere without a system font. It holds the letters, digits and signs the labels use;
// any other character is drawn as a hollow box.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tools::twirlix {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr int kGlyphAdvance = kGlyphWidth + 1;  // one blank column between characters

// Row r of the glyph: bit 4 is the leftmost column.
using Glyph = std::array<std::uint8_t, kGlyphHeight>;
const Glyph& glyph_for(char c);

int text_width(std::string_view text);

}  // namespace tools::twirlix
