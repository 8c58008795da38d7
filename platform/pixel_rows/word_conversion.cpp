/*
 * Turns a requested path and word order into a path that can run, then hands the whole row to that
 * path's kernel. Both directions take the pixel count from the output span, and asserts tie the
 * input's size to it.
 */
#include "platform/pixel_rows/word_conversion.h"

#include <cassert>
#include <cstddef>

#include "platform/pixel_rows/kernels.h"

namespace platform::pixel_rows {
namespace {

// The path that runs: a shuffle only for blue-first words on a machine that has it.
RowPath runnable(RowPath path, WordOrder order) {
  // The shuffle kernels take no order argument and would misplace the bytes of blue-last words.
  if (order != WordOrder::blue_first || !row_path_available(path)) return RowPath::portable;
  return path;
}

}  // namespace

void pixels_to_words(RowPath path, WordOrder order, std::span<const std::uint8_t> pixels,
                     std::span<std::uint8_t> words) {
  const std::size_t count = words.size() / 4;
  // Seven pixels need 28 bytes of words and 21 of pixels; 30 bytes of words would also count as 7
  // but fail here.
  assert(words.size() == 4 * count && pixels.size() == 3 * count);
  switch (runnable(path, order)) {
#ifdef TWIRLIX_PIXEL_ROWS_X86
    case RowPath::ssse3:
      ssse3_to_words(pixels.data(), words.data(), count);
      return;
    case RowPath::avx2:
      avx2_to_words(pixels.data(), words.data(), count);
      return;
#endif
    default:
      portable_to_words(order, pixels.data(), words.data(), count);
  }
}

void words_to_pixels(RowPath path, WordOrder order, std::span<const std::uint8_t> words,
                     std::span<std::uint8_t> pixels) {
  const std::size_t count = pixels.size() / 3;
  assert(pixels.size() == 3 * count && words.size() == 4 * count);
  switch (runnable(path, order)) {
#ifdef TWIRLIX_PIXEL_ROWS_X86
    case RowPath::ssse3:
      ssse3_to_pixels(words.data(), pixels.data(), count);
      return;
    case RowPath::avx2:
      avx2_to_pixels(words.data(), pixels.data(), count);
      return;
#endif
    // Reached for portable; order is passed on because this kernel serves both layouts.
    default:
      portable_to_pixels(order, words.data(), pixels.data(), count);
  }
}

}  // namespace platform::pixel_rows
