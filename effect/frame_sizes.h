// The arithmetic that sizes the frames of the two effects: frame heights in the form's
// proportions, the diagonal the opening effect grows to, and the closing effect's first frame.
// Reals are 80-bit extended and every real-to-integer conversion rounds to nearest, ties to even,
// so a schedule is the same on every machine.
#pragma once

#include <cstdint>

namespace effect {

// Round to the nearest integer, halves to the even neighbour (7.5 -> 8, 22.5 -> 22).
std::int64_t round_even(long double value);

// The smaller of the form's sides, the size both effects measure against.
std::uint32_t shorter_side(std::int32_t width, std::int32_t height);

// q = Round((H / W) × w); the caller makes sure W is not 0.
std::int32_t frame_height(std::int32_t width, std::int32_t height, std::uint32_t w);

// d = Round(√(w² + q²)) with w² + q² formed in 32-bit arithmetic, as the opening effect tests it.
std::int32_t frame_diagonal(std::uint32_t w, std::int32_t q);

// The closing effect's first width: the form's proportions with a diagonal of the shorter side.
std::uint32_t closing_start_width(std::int32_t width, std::int32_t height);

// angle ± step in extended arithmetic, stored as a 64-bit real between frames.
double turn(double angle, double step);

}  // namespace effect
