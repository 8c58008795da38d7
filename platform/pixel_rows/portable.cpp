// The portable path: byte moves at places fixed at compile time for each word order, which the
// compiler is free to widen.
#include <cstddef>
#include <cstdint>

#include "platform/pixel_rows/kernels.h"

namespace platform::pixel_rows {
namespace {

// Where blue, green and red sit in a word's four bytes.
template <std::size_t Blue, std::size_t Green, std::size_t Red>
struct Layout {
  static constexpr std::size_t unused = 6 - Blue - Green - Red;

  static void to_words(const std::uint8_t* in, std::uint8_t* out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      out[4 * i + Blue] = in[3 * i];
      out[4 * i + Green] = in[3 * i + 1];
      out[4 * i + Red] = in[3 * i + 2];
      out[4 * i + unused] = 0;
    }
  }

  static void to_pixels(const std::uint8_t* in, std::uint8_t* out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      out[3 * i] = in[4 * i + Blue];
      out[3 * i + 1] = in[4 * i + Green];
      out[3 * i + 2] = in[4 * i + Red];
    }
  }
};

using BlueFirst = Layout<0, 1, 2>;
using BlueLast = Layout<3, 2, 1>;

}  // namespace

void portable_to_words(WordOrder order, const std::uint8_t* pixels, std::uint8_t* words,
                       std::size_t count) {
  if (order == WordOrder::blue_first) {
    BlueFirst::to_words(pixels, words, count);
  } else {
    BlueLast::to_words(pixels, words, count);
  }
}

void portable_to_pixels(WordOrder order, const std::uint8_t* words, std::uint8_t* pixels,
                        std::size_t count) {
  if (order == WordOrder::blue_first) {
    BlueFirst::to_pixels(words, pixels, count);
  } else {
    BlueLast::to_pixels(words, pixels, count);
  }
}

}  // namespace platform::pixel_rows
