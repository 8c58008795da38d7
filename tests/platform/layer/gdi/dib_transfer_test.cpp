// GetDIBits / SetDIBits: scan lines count from the bottom; which rows a start and a count move;
// the bottom row left out by the start-1 calls the effects make; refusals.
#include <algorithm>
#include <ostream>
#include <vector>

#include "tests/platform/layer/test_support.h"
#include "tests/support/test_names.h"

namespace platform::layer_test {
namespace {

struct Lines {
  int height;
  UINT start, count;
  std::vector<int> rows;  // the rows that move, worked out from scan line k = row height − 1 − k
};

void PrintTo(const Lines& c, std::ostream* os) {
  *os << "height " << c.height << " start " << c.start << " count " << c.count;
}

// A buffer laid out like a section of the given size, every pixel `fill`.
std::vector<std::uint8_t> buffer_of(int width, int height, Color fill) {
  // Going through a Surface gives the buffer the same row stride and padding as a section.
  Surface s(width, height);
  s.fill(fill);
  return std::vector<std::uint8_t>(s.data(), s.data() + s.size_bytes());
}

Color buffer_pixel(const std::vector<std::uint8_t>& buffer, int width, int x, int y) {
  // pixel_offset takes the width so that row padding is counted, and the three bytes are read in
  // the order they lie in memory.
  const std::uint8_t* p = buffer.data() + pixel_offset(width, x, y);
  return Color{p[0], p[1], p[2]};
}

bool moves(const Lines& c, int row) {
  return std::find(c.rows.begin(), c.rows.end(), row) != c.rows.end();
}

class ScanLineTest : public LayerTest, public ::testing::WithParamInterface<Lines> {};

// Three pixels are 9 bytes in a 12-byte row, so code that forgot the padding would put every row
// after the first in the wrong place.
constexpr int width = 3;

// The buffer stands for the whole image: a row that moves lands at its own row number and is not
// packed to the front. With height 5, start 1 and count 5, rows 0 to 3 are filled and row 4 keeps
// the marker.
TEST_P(ScanLineTest, GetDIBitsMovesTheRowsOfTheScanLines) {
  const Lines& c = GetParam();
  ScreenDc screen;
  MemoryDc dc(screen.get());
  Section section(dc.get(), width, c.height);
  section.fill_pattern();
  BITMAPINFO info = header(width, c.height);
  std::vector<std::uint8_t> buffer = buffer_of(width, c.height, marker);

  EXPECT_EQ(
      GetDIBits(dc.get(), section.get(), c.start, c.count, buffer.data(), &info, dib_rgb_colors),
      static_cast<int>(c.rows.size()));
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < width; ++x)
      EXPECT_EQ(buffer_pixel(buffer, width, x, y), moves(c, y) ? pattern(x, y) : marker)
          << x << "," << y;
}

// The same cases in the other direction, with the marker in the section and the pattern in the
// caller's buffer.
TEST_P(ScanLineTest, SetDIBitsMovesTheRowsOfTheScanLines) {
  const Lines& c = GetParam();
  ScreenDc screen;
  MemoryDc dc(screen.get());
  Section section(dc.get(), width, c.height);
  section.fill(marker);
  const BITMAPINFO info = header(width, c.height);
  const Surface picture = pattern_surface(width, c.height);

  EXPECT_EQ(
      SetDIBits(dc.get(), section.get(), c.start, c.count, picture.data(), &info, dib_rgb_colors),
      static_cast<int>(c.rows.size()));
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < width; ++x)
      EXPECT_EQ(section.pixel(x, y), moves(c, y) ? pattern(x, y) : marker) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(
    Windows, ScanLineTest,
    ::testing::Values(
        // As the effects call them: start 1, the full height. The bottom row stays.
        Lines{1, 1, 1, {}}, Lines{2, 1, 2, {0}}, Lines{5, 1, 5, {0, 1, 2, 3}},
        // Every line, a window in the middle, a count past the top, a start past the end.
        Lines{5, 0, 5, {0, 1, 2, 3, 4}}, Lines{5, 2, 2, {1, 2}}, Lines{5, 4, 10, {0}},
        Lines{5, 5, 1, {}}, Lines{5, 0xFFFFFFFF, 0xFFFFFFFF, {}}, Lines{2, 0, 1, {1}}),
    twirlix_test::NameFromPrintTo());

class DibTransferTest : public LayerTest {};

TEST_F(DibTransferTest, RefusesABitmapSelectedIntoAnyContext) {
  ScreenDc screen;
  MemoryDc reader(screen.get());
  MemoryDc holder(screen.get());
  Section section(holder.get(), 2, 3);
  section.fill_pattern();
  BITMAPINFO info = header(2, 3);
  std::vector<std::uint8_t> buffer = buffer_of(2, 3, marker);
  const std::vector<std::uint8_t> untouched = buffer;
  const HGDIOBJ stock = SelectObject(holder.get(), section.get());

  // The context passed in makes no difference: the bitmap is refused through its holder and
  // through an unrelated context alike.
  for (const HDC dc : {holder.get(), reader.get()}) {
    EXPECT_EQ(GetDIBits(dc, section.get(), 1, 3, buffer.data(), &info, dib_rgb_colors), 0);
    EXPECT_EQ(buffer, untouched);
    EXPECT_EQ(SetDIBits(dc, section.get(), 1, 3, buffer.data(), &info, dib_rgb_colors), 0);
  }
  SelectObject(holder.get(), stock);
  EXPECT_EQ(section.pixel(1, 0), pattern(1, 0)) << "SetDIBits changed nothing";
  EXPECT_EQ(GetDIBits(reader.get(), section.get(), 1, 3, buffer.data(), &info, dib_rgb_colors), 2);
}

TEST_F(DibTransferTest, RefusesAHeaderOfAnotherSizeOrLayoutAndAMissingContext) {
  ScreenDc screen;
  MemoryDc dc(screen.get());
  Section section(dc.get(), 2, 3);
  std::vector<std::uint8_t> buffer = buffer_of(4, 4, marker);  // large enough for every header
  const std::vector<std::uint8_t> untouched = buffer;
  // Takes the header by value, so a temporary from header() can be passed and no call can alter
  // the header used by another.
  const auto get = [&](HDC context, BITMAPINFO info) {
    return GetDIBits(context, section.get(), 0, 3, buffer.data(), &info, dib_rgb_colors);
  };
  BITMAPINFO bottom_up = header(2, 3);
  // A positive height means rows stored from the bottom up; the size still matches the section, so
  // only the row order can be the reason for refusal.
  bottom_up.bmiHeader.biHeight = 3;
  BITMAPINFO wrong_depth = header(2, 3);
  wrong_depth.bmiHeader.biBitCount = 32;

  EXPECT_EQ(get(dc.get(), header(3, 3)), 0);
  EXPECT_EQ(get(dc.get(), header(2, 4)), 0);
  EXPECT_EQ(get(dc.get(), bottom_up), 0);
  EXPECT_EQ(get(dc.get(), wrong_depth), 0);
  EXPECT_EQ(get(nullptr, header(2, 3)), 0);
  EXPECT_EQ(get(reinterpret_cast<HDC>(section.get()), header(2, 3)), 0);
  EXPECT_EQ(buffer, untouched);
  BITMAPINFO info = header(2, 3);
  // Called directly, since the helper above can pass neither a null buffer nor a null header.
  EXPECT_EQ(GetDIBits(dc.get(), section.get(), 0, 3, nullptr, &info, dib_rgb_colors), 0);
  EXPECT_EQ(GetDIBits(dc.get(), section.get(), 0, 3, buffer.data(), nullptr, dib_rgb_colors), 0);
}

TEST_F(DibTransferTest, SetDIBitsKeepsTheSectionsRowPaddingZero) {
  ScreenDc screen;
  MemoryDc dc(screen.get());
  const BITMAPINFO info = header(1, 2);  // 3 pixel bytes and 1 padding byte per row
  void* bits = nullptr;
  const HBITMAP section = CreateDIBSection(dc.get(), &info, dib_rgb_colors, &bits, nullptr, 0);
  // The padding bytes, at index 3 and 7, are 0xFF on purpose: copying whole rows would carry them
  // into the section.
  const std::uint8_t rows[8] = {1, 2, 3, 0xFF, 4, 5, 6, 0xFF};

  EXPECT_EQ(SetDIBits(dc.get(), section, 0, 2, rows, &info, dib_rgb_colors), 2);
  const auto* bytes = static_cast<const std::uint8_t*>(bits);
  EXPECT_EQ(bytes[3], 0);
  EXPECT_EQ(bytes[7], 0);
  // Row 1 begins at byte 4, after the padding, so this shows that the second row did arrive and in
  // the right place.
  EXPECT_EQ(bytes[4], 4);
  DeleteObject(section);
}

}  // namespace
}  // namespace platform::layer_test
