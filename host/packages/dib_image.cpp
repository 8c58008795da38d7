/*
 * Decodes a bitmap from bytes in memory. DibImage::read takes in the header, refuses shapes it
 * does not read, copies the colour table and works out the padded row length before read_rows
 * allocates and fills the pixels. Each step relies on limits the earlier ones have set, so their
 * order matters. A non-empty colour table is what marks an image as paletted: pixel then goes
 * through index and the table, otherwise it reads the stored colour.
 */
#include "host/packages/dib_image.h"

#include <cassert>
#include <string>

#include "platform/machine/little_endian.h"

namespace host {
namespace {

constexpr std::uint32_t info_header_bytes = 40;
constexpr std::uint32_t bi_rgb = 0;

// Reads little-endian numbers at byte offsets without a bounds check of its own. read_header makes
// sure of 40 bytes first, and its last read, at 36, ends exactly there.
class ByteReader {
 public:
  explicit ByteReader(std::span<const unsigned char> bytes) : bytes_(bytes) {}
  std::uint16_t u16(std::size_t at) const { return platform::machine::load_le16(&bytes_[at]); }
  std::uint32_t u32(std::size_t at) const { return platform::machine::load_le32(&bytes_[at]); }
  std::int32_t i32(std::size_t at) const { return static_cast<std::int32_t>(u32(at)); }

 private:
  std::span<const unsigned char> bytes_;
};

[[noreturn]] void fail(const std::string& why) {
  throw EInvalidGraphic("bitmap: " + why);
}

DibHeader read_header(std::span<const unsigned char> dib) {
  if (dib.size() < info_header_bytes)
    fail(std::to_string(dib.size()) + " bytes are too few for a BITMAPINFOHEADER");
  const ByteReader in(dib);
  DibHeader header;
  header.size = in.u32(0);
  header.width = in.i32(4);
  header.height = in.i32(8);
  header.planes = in.u16(12);
  header.bit_count = in.u16(14);
  header.compression = in.u32(16);
  header.size_image = in.u32(20);
  header.x_pels_per_meter = in.i32(24);
  header.y_pels_per_meter = in.i32(28);
  header.colours_used = in.u32(32);
  header.colours_important = in.u32(36);
  // The upper bound also keeps dib.size() - at in read from wrapping below zero.
  if (header.size < info_header_bytes || header.size > dib.size())
    fail("header size " + std::to_string(header.size) + " does not fit");
  return header;
}

void check_shape(const DibHeader& header) {
  // Widened to 64 bits before the sign is changed, because the lowest 32-bit height has no
  // positive counterpart in 32 bits.
  const std::int64_t rows = header.height < 0 ? -std::int64_t{header.height} : header.height;
  if (header.width <= 0 || header.width > DibImage::max_side || rows == 0 ||
      rows > DibImage::max_side)
    fail("size " + std::to_string(header.width) + " x " + std::to_string(header.height) +
         " is not 1 to 4096 pixels each way");
  if (header.planes != 1) fail(std::to_string(header.planes) + " planes, not 1");
  if (header.compression != bi_rgb)
    fail("compression " + std::to_string(header.compression) + " is not read, only BI_RGB");
  const std::uint16_t bits = header.bit_count;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24)
    fail(std::to_string(bits) + " bits per pixel are not read, only 1, 4, 8 and 24");
}

std::uint32_t colour_count(const DibHeader& header) {
  if (header.bit_count > 8) return header.colours_used;  // an optional table, unused here
  const std::uint32_t most = 1u << header.bit_count;
  if (header.colours_used > most)
    fail(std::to_string(header.colours_used) + " colours for " + std::to_string(header.bit_count) +
         " bits per pixel");
  // A count of 0 stands for the full table, so 4 bits per pixel then give 16 entries.
  return header.colours_used == 0 ? most : header.colours_used;
}

// The value of pixel x of a row of 1, 4 or 8 bits per pixel; the leftmost pixel is highest.
std::uint8_t packed_value(std::span<const unsigned char> row, int x, unsigned bits) {
  const std::size_t bit = static_cast<std::size_t>(x) * bits;
  // With 4 bits, pixel 5 starts at bit 20: byte 2, shift 8 - 4 - 4 = 0, the low half. Pixel 4
  // starts at bit 16 and gets shift 4, the high half.
  const unsigned shift = 8 - bits - bit % 8;
  return static_cast<std::uint8_t>((unsigned{row[bit / 8]} >> shift) & ((1u << bits) - 1));
}

// Where pixel (x, y) of an image `width` pixels wide sits in its one-per-pixel vector; every
// argument has been checked to be non-negative.
std::size_t pixel_offset(int x, int y, int width) {
  assert(x >= 0 && y >= 0 && width >= 0);
  return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
         static_cast<std::size_t>(x);
}

}  // namespace

DibImage DibImage::read(std::span<const unsigned char> dib) {
  DibImage image;
  image.header_ = read_header(dib);
  const DibHeader& header = image.header_;
  check_shape(header);
  image.width_ = header.width;
  // check_shape has bounded the height, so the negation cannot overflow.
  image.height_ = header.height < 0 ? -header.height : header.height;

  // Held in 64 bits because a 24-bit image's count is unchecked up to here, and four times it
  // could overflow 32 bits.
  const std::uint64_t colours = colour_count(header);
  std::size_t at = header.size;
  if (colours * 4 > dib.size() - at)
    fail(std::to_string(colours) + " colours do not fit in what follows the header");
  // What follows the header holds them all, so their count fits a size_t on every build.
  const auto colour_entries = static_cast<std::size_t>(colours);
  // Entries are four bytes, blue first, and the fourth is ignored. For 24 bits the table is only
  // skipped, which leaves colour_table_ empty and paletted() false.
  if (header.bit_count <= 8)
    for (std::size_t i = 0; i < colour_entries; ++i)
      image.colour_table_.push_back({dib[at + 4 * i + 2], dib[at + 4 * i + 1], dib[at + 4 * i]});
  at += colour_entries * 4;

  // check_shape has kept both sides between 1 and max_side.
  const auto width = static_cast<std::size_t>(image.width_);
  const auto height = static_cast<std::size_t>(image.height_);
  // Rounds the row's bits up to whole 32-bit units: 10 pixels of 24 bits are 240 bits, (240 + 31)
  // / 32 = 8 units, 32 bytes.
  const std::size_t row_bytes = (std::size_t{header.bit_count} * width + 31) / 32 * 4;
  // At the largest size a row is 12288 bytes and the product 50331648, so it cannot overflow even
  // a 32-bit size_t.
  if (row_bytes * height > dib.size() - at)
    fail("the pixels need " + std::to_string(row_bytes * height) + " bytes, " +
         std::to_string(dib.size() - at) + " remain");
  image.read_rows(dib.subspan(at, row_bytes * height), row_bytes);
  return image;
}

void DibImage::read_rows(std::span<const unsigned char> rows, std::size_t row_bytes) {
  const bool bottom_up = header_.height > 0;
  // The offset of the row just past the last one equals width times height, the number of pixels.
  const std::size_t count = pixel_offset(0, height_, width_);
  if (paletted())
    indices_.resize(count);
  else
    pixels_.resize(count);
  for (int y = 0; y < height_; ++y) {
    // Turns a row counted from the top into its place in the file: of 3 bottom-up rows, y = 0 is
    // stored row 2.
    const std::size_t stored = static_cast<std::size_t>(bottom_up ? height_ - 1 - y : y);
    const std::span<const unsigned char> row = rows.subspan(stored * row_bytes, row_bytes);
    for (int x = 0; x < width_; ++x) {
      const std::size_t to = pixel_offset(x, y, width_);
      if (!paletted()) {
        const std::size_t from = 3 * static_cast<std::size_t>(x);
        pixels_[to] = {row[from + 2], row[from + 1], row[from]};
        continue;
      }
      const std::uint8_t value = packed_value(row, x, header_.bit_count);
      // The table may be shorter than the bits allow, say 10 colours with 4 bits. Refusing the
      // value here lets pixel look it up without a check.
      if (value >= colour_table_.size())
        fail("pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") uses colour " +
             std::to_string(value) + " of " + std::to_string(colour_table_.size()));
      indices_[to] = value;
    }
  }
}

std::uint8_t DibImage::index(int x, int y) const {
  assert(paletted() && x >= 0 && x < width_ && y >= 0 && y < height_);
  return indices_[pixel_offset(x, y, width_)];
}

RgbColour DibImage::pixel(int x, int y) const {
  assert(x >= 0 && x < width_ && y >= 0 && y < height_);
  if (paletted()) return colour_table_[index(x, y)];
  return pixels_[pixel_offset(x, y, width_)];
}

}  // namespace host
