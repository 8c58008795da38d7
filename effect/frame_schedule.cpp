#include "effect/frame_schedule.h"

#include <cmath>

#include "platform/x87_precision.h"

namespace effect {

std::int64_t round_even(long double value) {
  const platform::X87PrecisionScope extended;
  // nearbyint rounds in the current mode, which the component never changes from to-nearest-even.
  return static_cast<std::int64_t>(std::nearbyint(value));
}

std::uint32_t shorter_side(std::int32_t width, std::int32_t height) {
  return static_cast<std::uint32_t>(width > height ? height : width);
}

static long double proportion(std::int32_t width, std::int32_t height) {
  return static_cast<long double>(height) / static_cast<long double>(width);
}

std::int32_t frame_height(std::int32_t width, std::int32_t height, std::uint32_t w) {
  const platform::X87PrecisionScope extended;
  return static_cast<std::int32_t>(round_even(proportion(width, height) * w));
}

std::int32_t frame_diagonal(std::uint32_t w, std::int32_t q) {
  const platform::X87PrecisionScope extended;
  const std::uint32_t uq = static_cast<std::uint32_t>(q);
  const std::uint32_t sum = w * w + uq * uq;  // wraps as the 32-bit original does
  return static_cast<std::int32_t>(round_even(std::sqrt(static_cast<long double>(sum))));
}

std::uint32_t closing_start_width(std::int32_t width, std::int32_t height) {
  const platform::X87PrecisionScope extended;
  const std::uint32_t m = shorter_side(width, height);
  const std::uint32_t m2 = m * m;
  const long double r = proportion(width, height);
  return static_cast<std::uint32_t>(round_even(std::sqrt(m2 / (r * r + 1))));
}

double turn(double angle, double step) {
  const platform::X87PrecisionScope extended;
  return static_cast<double>(static_cast<long double>(angle) + static_cast<long double>(step));
}

}  // namespace effect
