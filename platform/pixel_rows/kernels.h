// The paths' working entry points over `count` pixels (word_conversion.h says what they do). The
// shuffles take blue-first words only; word_conversion.cpp chooses among them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/machine/cpu.h"
#include "platform/pixel_rows/word_conversion.h"

namespace platform::pixel_rows {

void portable_to_words(WordOrder order, const std::uint8_t* pixels, std::uint8_t* words,
                       std::size_t count);
void portable_to_pixels(WordOrder order, const std::uint8_t* words, std::uint8_t* pixels,
                        std::size_t count);

#ifdef TWIRLIX_MACHINE_X86_64
#define TWIRLIX_PIXEL_ROWS_X86 1
void ssse3_to_words(const std::uint8_t* pixels, std::uint8_t* words, std::size_t count);
void ssse3_to_pixels(const std::uint8_t* words, std::uint8_t* pixels, std::size_t count);
void avx2_to_words(const std::uint8_t* pixels, std::uint8_t* words, std::size_t count);
void avx2_to_pixels(const std::uint8_t* words, std::uint8_t* pixels, std::size_t count);
#endif

}  // namespace platform::pixel_rows
