// What the component hands the effects at each call: the owner form's rectangle, one effect's
// settings and the names of the stored pair. Plain values, read afresh from the component and its
// form every time, so the effects keep nothing of either between calls.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

namespace effect {

struct FormRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// Whether the rectangle's far edges, left + width and top + height, are coordinates too. The
// effects and the screen services work on them in 32 bits; a form that reaches beyond plays and
// stores nothing rather than have them wrap.
constexpr bool edges_fit(const FormRect& form) {
  constexpr std::int64_t low = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t high = std::numeric_limits<std::int32_t>::max();
  const std::int64_t right = std::int64_t{form.left} + form.width;
  const std::int64_t bottom = std::int64_t{form.top} + form.height;
  return right >= low && right <= high && bottom >= low && bottom <= high;
}

// One effect's four properties. `edge_width` is where the frame widths start (opening) or the
// width they stay above (closing).
struct EffectSettings {
  std::uint16_t edge_width = 0;
  std::int32_t width_step = 0;
  double angle_step = 0;
  std::uint32_t pause = 0;  // milliseconds, after each drawn frame
};

// The stored pair: the temporary directory, with its trailing separator (empty when there is
// none), and the two file names in it.
struct PairNames {
  const std::string& temp_dir;
  const std::string& raster_name;
  const std::string& size_name;
};

}  // namespace effect
