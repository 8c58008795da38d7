// DibImage: a device-independent bitmap as a bitmap resource holds it — a BITMAPINFOHEADER (or a
// later, longer header), the colour table, then the pixel rows, each padded to 32 bits; no
// BITMAPFILEHEADER. The designer reads palette bitmaps with it.
//
// Reads uncompressed (BI_RGB) bitmaps of 1, 4 or 8 bits per pixel with a colour table and of 24
// bits without, rows from the bottom up (positive height) or from the top down (negative), at
// most 4096 pixels each way. Everything is checked against the bytes there are before it is
// read or allocated; a bitmap it cannot read raises EInvalidGraphic saying why.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace host {

class EInvalidGraphic : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct RgbColour {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const RgbColour&, const RgbColour&) = default;
};

struct DibHeader {
  std::uint32_t size = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;  // positive: bottom-up rows
  std::uint16_t planes = 0;
  std::uint16_t bit_count = 0;
  std::uint32_t compression = 0;
  std::uint32_t size_image = 0;
  std::int32_t x_pels_per_meter = 0;
  std::int32_t y_pels_per_meter = 0;
  std::uint32_t colours_used = 0;
  std::uint32_t colours_important = 0;
};

class DibImage {
 public:
  static constexpr int max_side = 4096;

  static DibImage read(std::span<const unsigned char> dib);

  const DibHeader& header() const { return header_; }
  int width() const { return width_; }
  int height() const { return height_; }
  bool paletted() const { return !colour_table_.empty(); }
  const std::vector<RgbColour>& colour_table() const { return colour_table_; }

  // (0, 0) is the top left pixel, whatever the order of the rows. `index` is for a paletted
  // bitmap only.
  std::uint8_t index(int x, int y) const;
  RgbColour pixel(int x, int y) const;

 private:
  void read_rows(std::span<const unsigned char> rows, std::size_t row_bytes);

  DibHeader header_;
  int width_ = 0;
  int height_ = 0;
  std::vector<RgbColour> colour_table_;
  std::vector<std::uint8_t> indices_;  // paletted: one per pixel, top row first
  std::vector<RgbColour> pixels_;      // 24 bits: one per pixel, top row first
};

}  // namespace host
