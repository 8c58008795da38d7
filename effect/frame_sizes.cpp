#include "effect/frame_sizes.h"

#include <cmath>

#include "platform/machine/x87_precision.h"

namespace effect {
namespace {

// The arithmetic itself, run by the entries below with the x87 at extended precision.

std::int64_t nearest_integer(long double value) {
  // nearbyint rounds in the current mode, which the precision scope sets to nearest-even.
  return static_cast<std::int64_t>(std::nearbyint(value));
}

long double proportion(std::int32_t width, std::int32_t height) {
  return static_cast<long double>(height) / static_cast<long double>(width);
}

std::int64_t extended_round_even(long double value) {
  return nearest_integer(value);
}

std::int32_t extended_frame_height(std::int32_t width, std::int32_t height, std::uint32_t w) {
  return static_cast<std::int32_t>(nearest_integer(proportion(width, height) * w));
}

std::int32_t extended_frame_diagonal(std::uint32_t w, std::int32_t q) {
  const std::uint32_t uq = static_cast<std::uint32_t>(q);
  // w and q are 32-bit frame sizes and their squares are summed in 32 bits, wrapping for frames
  // past 65535 pixels on a side: the schedule of such a frame is that wrapped sum's, the same in
  // every build.
  const std::uint32_t sum = w * w + uq * uq;
  return static_cast<std::int32_t>(nearest_integer(std::sqrt(static_cast<long double>(sum))));
}

std::uint32_t extended_closing_start_width(std::int32_t width, std::int32_t height) {
  const std::uint32_t m = shorter_side(width, height);
  const std::uint32_t m2 = m * m;
  const long double r = proportion(width, height);
  return static_cast<std::uint32_t>(nearest_integer(std::sqrt(m2 / (r * r + 1))));
}

double extended_turn(double angle, double step) {
  return static_cast<double>(static_cast<long double>(angle) + static_cast<long double>(step));
}

}  // namespace

std::int64_t round_even(long double value) {
  return platform::machine::in_extended_precision(extended_round_even, value);
}

std::uint32_t shorter_side(std::int32_t width, std::int32_t height) {
  return static_cast<std::uint32_t>(width > height ? height : width);
}

std::int32_t frame_height(std::int32_t width, std::int32_t height, std::uint32_t w) {
  return platform::machine::in_extended_precision(extended_frame_height, width, height, w);
}

std::int32_t frame_diagonal(std::uint32_t w, std::int32_t q) {
  return platform::machine::in_extended_precision(extended_frame_diagonal, w, q);
}

std::uint32_t closing_start_width(std::int32_t width, std::int32_t height) {
  return platform::machine::in_extended_precision(extended_closing_start_width, width, height);
}

double turn(double angle, double step) {
  return platform::machine::in_extended_precision(extended_turn, angle, step);
}

}  // namespace effect
