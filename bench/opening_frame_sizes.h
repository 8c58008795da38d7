// The frame sizes the whole-frame benchmarks measure on a form: half the widest opening frame,
// the widest opening frame, and the form's own size, where the closing effect starts.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

struct Form {
  int width;
  int height;
};

struct FrameSize {
  std::string name;
  std::uint32_t w;
  std::int32_t q;
};

// The opening effect's frame of width w: q = Round((H ÷ W) × w), d = Round(√(w² + q²)).
inline std::int32_t opening_height(const Form& form, std::uint32_t w) {
  return static_cast<std::int32_t>(
      std::nearbyint(static_cast<long double>(form.height) / form.width * w));
}

// The widest opening frame: the last whose diagonal stays below the form's shorter side.
inline std::uint32_t widest_opening_frame(const Form& form) {
  const auto shorter = static_cast<std::uint32_t>(std::min(form.width, form.height));
  std::uint32_t w = 1;
  while (true) {
    const long double q = opening_height(form, w + 1);
    const long double d =
        std::nearbyint(std::sqrt(static_cast<long double>(w + 1) * (w + 1) + q * q));
    if (d >= shorter) return w;
    ++w;
  }
}

inline std::vector<FrameSize> frame_sizes(const Form& form) {
  const std::uint32_t widest = widest_opening_frame(form);
  const std::uint32_t mid = widest / 2;
  return {
      {"mid", mid, opening_height(form, mid)},
      {"opening", widest, opening_height(form, widest)},
      // The closing effect starts from the form's own size; much of it lands outside.
      {"full", static_cast<std::uint32_t>(form.width), form.height},
  };
}

// "mid_123x69": the size's name and its w × q, as the benchmarks' names show it.
inline std::string frame_label(const FrameSize& size) {
  return size.name + "_" + std::to_string(size.w) + "x" + std::to_string(size.q);
}

}  // namespace bench
