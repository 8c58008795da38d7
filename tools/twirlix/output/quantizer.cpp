/*
 * Counts pixel colours under 24-bit keys, turns the counts into one palette and maps colours to
 * indices in it. Everything to be shown must be counted before make_palette runs, since colours
 * added later have no part in the result. A small histogram becomes the palette directly; a larger
 * one goes through median_cut, whose boxes hold only index ranges into one shared vector of
 * entries. PaletteMapper then answers from a table that it fills as new colours come in.
 */
#include "tools/twirlix/output/quantizer.h"

#include <algorithm>
#include <array>
#include <cassert>

namespace tools::twirlix {
namespace {

// Red takes bits 16 to 23, green 8 to 15 and blue 0 to 7. PaletteMapper::index_of builds the same
// layout itself, so the two must change together or exact entries would be remembered under the
// wrong keys.
std::uint32_t key_of(platform::Color c) {
  return (std::uint32_t{c.red} << 16) | (std::uint32_t{c.green} << 8) | c.blue;
}

// The values go in by position, lowest byte first, so this undoes key_of only while blue is the
// first member of Color: 0x102030 passes 0x30, 0x20, 0x10.
platform::Color color_of(std::uint32_t key) {
  return platform::Color{static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(key >> 8),
                         static_cast<std::uint8_t>(key >> 16)};
}

struct Entry {
  std::array<int, 3> rgb;
  std::uint64_t count;
};

// A box of the median cut: a range of `entries` that one palette colour will stand for.
struct Box {
  std::size_t begin;
  std::size_t end;
  std::size_t axis = 0;  // the channel with the widest spread
  int spread = 0;
  std::uint64_t population = 0;
};

void measure(Box& box, const std::vector<Entry>& entries) {
  std::array<int, 3> low{255, 255, 255}, high{0, 0, 0};
  box.population = 0;
  for (std::size_t i = box.begin; i < box.end; ++i) {
    for (std::size_t c = 0; c < 3; ++c) {
      low[c] = std::min(low[c], entries[i].rgb[c]);
      high[c] = std::max(high[c], entries[i].rgb[c]);
    }
    box.population += entries[i].count;
  }
  // Starting below zero lets a box of one colour still take a channel, with spread 0. On equal
  // spreads the earlier channel wins.
  box.spread = -1;
  for (std::size_t c = 0; c < 3; ++c) {
    if (high[c] - low[c] > box.spread) {
      box.spread = high[c] - low[c];
      box.axis = c;
    }
  }
}

// Splits at the weighted median along the widest channel; both halves keep at least one colour.
std::pair<Box, Box> split(const Box& box, std::vector<Entry>& entries) {
  const std::size_t axis = box.axis;
  // Only this box's own range is reordered, so the ranges held by the other boxes still cover the
  // same entries.
  std::sort(entries.begin() + static_cast<std::ptrdiff_t>(box.begin),
            entries.begin() + static_cast<std::ptrdiff_t>(box.end),
            [axis](const Entry& a, const Entry& b) {
              // Equal values on the axis fall back to the whole colour, which leaves no ties
              // between distinct colours and keeps the cut repeatable.
              return a.rgb[axis] != b.rgb[axis] ? a.rgb[axis] < b.rgb[axis] : a.rgb < b.rgb;
            });
  std::uint64_t seen = 0;
  std::size_t cut = box.begin + 1;
  // The last entry is never counted, so the second half cannot be empty. Counts 1, 1, 1, 9 have
  // population 12; seen reaches only 3, and the cut falls before the 9.
  for (std::size_t i = box.begin; i + 1 < box.end; ++i) {
    seen += entries[i].count;
    cut = i + 1;
    if (2 * seen >= box.population) break;
  }
  Box first{box.begin, cut}, second{cut, box.end};
  measure(first, entries);
  measure(second, entries);
  return {first, second};
}

platform::Color mean_color(const Box& box, const std::vector<Entry>& entries) {
  std::array<std::uint64_t, 3> sum{0, 0, 0};
  for (std::size_t i = box.begin; i < box.end; ++i) {
    for (std::size_t c = 0; c < 3; ++c)
      sum[c] += static_cast<std::uint64_t>(entries[i].rgb[c]) * entries[i].count;
  }
  const std::uint64_t n = std::max<std::uint64_t>(box.population, 1);
  const auto channel = [&](std::size_t c) {
    // Adding half of n rounds to the nearest value: one pixel of 10 and three of 20 sum to 70, and
    // (70 + 2) / 4 gives 18.
    return static_cast<std::uint8_t>((sum[c] + n / 2) / n);
  };
  return platform::Color{channel(2), channel(1), channel(0)};
}

Palette median_cut(const ColorHistogram& histogram, int max_colors) {
  std::vector<Entry> entries;
  entries.reserve(histogram.distinct());
  for (const auto& [key, count] : histogram.counts()) {
    const platform::Color c = color_of(key);
    entries.push_back(Entry{{c.red, c.green, c.blue}, count});
  }
  // The map's order is not fixed; sorting first makes the palette the same on every run.
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.rgb < b.rgb; });
  std::vector<Box> boxes{Box{0, entries.size()}};
  measure(boxes.front(), entries);
  while (static_cast<int>(boxes.size()) < max_colors) {
    // The box whose colours lie furthest apart, weighted by how many pixels it stands for.
    auto widest = std::max_element(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) {
      const auto weight = [](const Box& x) {
        // A single colour cannot be split, so it weighs nothing. A box of spread 10 with 300
        // pixels weighs 3000 and is split before one of spread 200 with 10 pixels, at 2000.
        return x.end - x.begin < 2 ? 0.0 : x.spread * static_cast<double>(x.population);
      };
      return weight(a) < weight(b);
    });
    if (widest->end - widest->begin < 2) break;
    const auto [first, second] = split(*widest, entries);
    *widest = first;
    // Appending may move the boxes and leave `widest` dangling, so the first half has to be stored
    // through it before this.
    boxes.push_back(second);
  }
  Palette palette;
  for (const Box& box : boxes) palette.colors.push_back(mean_color(box, entries));
  return palette;
}

}  // namespace

void ColorHistogram::add(platform::Color color, std::uint64_t count) {
  counts_[key_of(color)] += count;
}

void ColorHistogram::add_pixels(const platform::Surface& picture) {
  for (int y = 0; y < picture.height(); ++y) add_row(picture.row(y), picture.width());
}

void ColorHistogram::add_row(const std::uint8_t* p, int width) {
  // Pictures are mostly runs of one colour: count a run before looking it up.
  if (width <= 0) return;
  platform::Color run_color{p[0], p[1], p[2]};
  std::uint64_t run = 0;
  for (int x = 0; x < width; ++x, p += 3) {
    const platform::Color color{p[0], p[1], p[2]};
    if (!(color == run_color)) {
      add(run_color, run);
      run_color = color;
      run = 0;
    }
    ++run;
  }
  // The loop adds a run only when the colour changes, so the last one is still uncounted here. A
  // row A A B adds A twice in the loop and B once now.
  add(run_color, run);
}

Palette make_palette(const ColorHistogram& histogram, int max_colors) {
  assert(max_colors >= 1 && max_colors <= 256);
  // An empty histogram also takes this branch and gives an empty palette, which PaletteMapper does
  // not accept.
  if (histogram.distinct() <= static_cast<std::size_t>(max_colors)) {
    std::vector<std::uint32_t> keys;
    for (const auto& entry : histogram.counts()) keys.push_back(entry.first);
    std::sort(keys.begin(), keys.end());
    Palette palette;
    palette.exact = true;
    for (const std::uint32_t key : keys) palette.colors.push_back(color_of(key));
    return palette;
  }
  return median_cut(histogram, max_colors);
}

// `index_` starts uninitialised and `known_` zeroed, so an index may be read only after its bit is
// set. An exact palette enters its colours here and they never need a search.
PaletteMapper::PaletteMapper(const Palette& palette)
    : colors_(palette.colors),
      index_(std::make_unique_for_overwrite<std::uint8_t[]>(std::size_t{1} << 24)),
      known_((std::size_t{1} << 24) / 64, 0) {
  assert(!colors_.empty() && colors_.size() <= 256);
  if (palette.exact) {
    for (std::size_t i = 0; i < colors_.size(); ++i) {
      remember(key_of(colors_[i]), static_cast<std::uint8_t>(i));
    }
  }
}

std::uint8_t PaletteMapper::remember(std::uint32_t key, std::uint8_t index) {
  index_[key] = index;
  // One word holds the bits of 64 keys: key 65 is bit 1 of word 1.
  known_[key >> 6] |= std::uint64_t{1} << (key & 63);
  return index;
}

std::uint8_t PaletteMapper::nearest(platform::Color color) const {
  std::size_t best = 0;
  // Above the largest possible distance, 3 * 255 * 255 = 195075, so the first entry always
  // replaces it.
  int best_distance = 1 << 30;
  for (std::size_t i = 0; i < colors_.size(); ++i) {
    const int dr = colors_[i].red - color.red;
    const int dg = colors_[i].green - color.green;
    const int db = colors_[i].blue - color.blue;
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < best_distance) {
      best_distance = distance;
      best = i;
    }
  }
  return static_cast<std::uint8_t>(best);
}

}  // namespace tools::twirlix
