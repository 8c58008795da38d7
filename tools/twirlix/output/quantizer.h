// Colour quantization for the GIF writer. A GIF frame holds at most 256 colours. The frames of a
// render are copies of pixels from the desktop and the form picture, so the common case (drawn
// pictures, the built-in sample form) has few colours and keeps them all exactly; only pictures
// with more colours than the palette holds are reduced, by median cut over the colour histogram
// of the whole animation, so that every frame shares one palette and a still part of the screen
// never flickers between frames. No dithering, for the same reason.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/surface.h"

namespace tools::twirlix {

// How often each colour occurs, keyed by 0xRRGGBB.
class ColorHistogram {
 public:
  void add(platform::Color color, std::uint64_t count = 1);
  void add_pixels(const platform::Surface& picture);
  // `width` pixels of three bytes each.
  void add_row(const std::uint8_t* pixels, int width);
  std::size_t distinct() const { return counts_.size(); }
  const std::unordered_map<std::uint32_t, std::uint64_t>& counts() const { return counts_; }

 private:
  std::unordered_map<std::uint32_t, std::uint64_t> counts_;
};

struct Palette {
  std::vector<platform::Color> colors;
  bool exact = false;  // every colour of the histogram is in it
};

// At most `max_colors` (1 to 256) entries; the histogram's own colours, sorted, when they fit.
Palette make_palette(const ColorHistogram& histogram, int max_colors);

// The palette index of a colour: its own entry in an exact palette, otherwise the nearest entry
// (squared distance, the lower index on a tie), remembered per colour in a table of every 24-bit
// colour, so that each colour is looked up in one step (the table's pages are only touched where
// a picture's colours fall).
class PaletteMapper {
 public:
  explicit PaletteMapper(const Palette& palette);
  std::uint8_t index_of(platform::Color color) {
    const std::uint32_t key =
        (std::uint32_t{color.red} << 16) | (std::uint32_t{color.green} << 8) | color.blue;
    if ((known_[key >> 6] >> (key & 63) & 1) != 0) return index_[key];
    return remember(key, nearest(color));
  }

 private:
  std::uint8_t nearest(platform::Color color) const;
  std::uint8_t remember(std::uint32_t key, std::uint8_t index);

  std::vector<platform::Color> colors_;
  std::unique_ptr<std::uint8_t[]> index_;  // valid where `known_` has the colour's bit
  std::vector<std::uint64_t> known_;
};

}  // namespace tools::twirlix
