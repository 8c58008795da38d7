// Pictures and checks for the Compose_Frame tests: frames whose every pixel has its own colour,
// backgrounds with marked pad bytes, a plain integer model of where a turn by a right angle puts
// each pixel, and a readable account of the first byte where two pictures differ.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>

#include "effect/Bitmap24.h"

namespace twirlix_test {

using effect::Bitmap24;
using platform::Color;

// Pixel (x, y) is {blue x + 1, green y + 1, red 0xC0}: no two alike and none black, so a mirror,
// a swap of rows and columns or a lost pixel shows. Sides up to 254.
Bitmap24 numbered_frame(int width, int height);
Color numbered_color(int x, int y);

// Every pixel `color`, every pad byte 0xAB, so a store into the pads shows.
Bitmap24 marked_background(int width, int height, Color color);

// Every byte (pads included) from `random`.
Bitmap24 random_picture(int width, int height, std::mt19937_64& random);

// Column and row (from 0) of the first of the two stores of frame pixel (x, y).
struct Landing {
  int column;
  int row;
};
using LandingMap = std::function<Landing(int x, int y)>;

// The background with the frame's pixels stored, row by row, at map(x, y) and its right
// neighbour, later stores winning and stores outside dropped: the algorithm without the
// arithmetic, for turns whose landings are known exactly.
Bitmap24 place_by_map(const Bitmap24& background, const Bitmap24& frame, const LandingMap& map);

// An angle near acos(cosine) whose cosine, taken in extended and held as a double, is exactly
// `cosine` (as Compose_Frame takes it), or NaN when none lies within 64 steps. With a cosine of few
// bits, frame rows through the centre land exactly halfway between two columns.
double angle_whose_cosine_is(double cosine);

// "" when equal in size and every byte; otherwise where and how they first differ.
std::string first_difference(const Bitmap24& expected, const Bitmap24& actual);

// Positions where `picture` holds `color`, as "(column,row) ..." for messages and checks.
std::string positions_of(const Bitmap24& picture, Color color);

}  // namespace twirlix_test
