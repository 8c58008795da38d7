// Writing an RGB picture to a PNG file (8 bits per channel, no alpha) through libpng.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace designer {

struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // red, green, blue per pixel, top row first, no padding
};

// Raises a designer failure when the file cannot be written.
void write_png(const std::filesystem::path& path, const RgbPicture& picture);

}  // namespace designer
