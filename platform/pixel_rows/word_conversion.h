// Rows of 24-bit pixels, three bytes each in blue, green, red order (a Surface's), to rows of
// 32-bit words with red, green and blue in the low three bytes of the word (a 24-bit TrueColor
// X server's images, 32 bits a pixel), and back. A word's bytes lie in memory in either order:
// `blue_first` is blue, green, red, unused (a little-endian word), `blue_last` unused, red, green,
// blue (a big-endian one). The unused byte is written as zero and ignored when read.
//
// Only the bytes of the row's pixels are read and written, never one before or after them, so a
// row may be a part of a larger picture. The two rows must not overlap. Every path gives the same
// bytes; the shuffles serve `blue_first` words, and `blue_last` ones always take the portable loop,
// as does a path this machine cannot run.
#pragma once

#include <cstdint>
#include <span>

#include "platform/pixel_rows/path.h"

namespace platform::pixel_rows {

enum class WordOrder { blue_first, blue_last };

// `pixels` holds 3 bytes for each of the 4-byte words of `words`.
void pixels_to_words(RowPath path, WordOrder order, std::span<const std::uint8_t> pixels,
                     std::span<std::uint8_t> words);
// `words` holds 4 bytes for each of the 3-byte pixels of `pixels`.
void words_to_pixels(RowPath path, WordOrder order, std::span<const std::uint8_t> words,
                     std::span<std::uint8_t> pixels);

}  // namespace platform::pixel_rows
