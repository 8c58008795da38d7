// StretchBlt: nearest neighbour sampled at pixel centres, checked against source columns and rows
// worked out by hand from floor((2x + 1) · sw / (2w)), and clipped like BitBlt.
#include <limits>
#include <ostream>
#include <vector>

#include "tests/platform/layer/test_support.h"
#include "tests/support/test_names.h"

namespace platform::layer_test {
namespace {

// Checks StretchBlt by filling a source with a pattern that encodes each pixel's coordinates,
// stretching it, and reading the result back from section memory or a screen snapshot. Small
// ratios are compared with column and row lists written by hand, wide rows with the sampling
// formula worked out again for each pixel, and single tests take the edge cases. In each test that
// stretches a section, the stock object goes back into the context before the section is
// destroyed, since a bitmap still selected is refused deletion and LayerTest fails a test that
// leaves handles alive.
struct Scaling {
  const char* what;
  int source_width, source_height, width, height;
  // The length must equal width, as that of rows must equal height. For 3 → 7, target column 2
  // samples (2 · 2 + 1) · 3 / 14 = 15/14, so its entry is 1.
  std::vector<int> columns;  // the source column of each target column
  std::vector<int> rows;     // the source row of each target row
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Scaling; without it a failing case would be printed as raw bytes.
void PrintTo(const Scaling& c, std::ostream* os) {
  *os << c.what;
}

class StretchMappingTest : public LayerTest, public ::testing::WithParamInterface<Scaling> {};

TEST_P(StretchMappingTest, TakesTheSourcePixelUnderEachTargetPixelCentre) {
  const Scaling& c = GetParam();
  ScreenDc screen;
  MemoryDc from(screen.get());
  MemoryDc to(screen.get());
  Section source(from.get(), c.source_width, c.source_height);
  Section target(to.get(), c.width, c.height);
  source.fill_pattern();
  const HGDIOBJ stock_from = SelectObject(from.get(), source.get());
  const HGDIOBJ stock_to = SelectObject(to.get(), target.get());

  EXPECT_EQ(StretchBlt(to.get(), 0, 0, c.width, c.height, from.get(), 0, 0, c.source_width,
                       c.source_height, srccopy),
            bool_true);
  SelectObject(from.get(), stock_from);
  SelectObject(to.get(), stock_to);
  // The loops below run over the lists, not over the target: a list too short would leave pixels
  // unchecked, and one too long would read past the target's memory. Hence ASSERT, which stops
  // before them.
  ASSERT_EQ(c.columns.size(), static_cast<std::size_t>(c.width));
  ASSERT_EQ(c.rows.size(), static_cast<std::size_t>(c.height));
  for (std::size_t y = 0; y < c.rows.size(); ++y)
    for (std::size_t x = 0; x < c.columns.size(); ++x)
      EXPECT_EQ(target.pixel(static_cast<int>(x), static_cast<int>(y)),
                pattern(c.columns[x], c.rows[y]))
          << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(
    Ratios, StretchMappingTest,
    ::testing::Values(
        // 3 → 7: 3/14, 9/14, 15/14, 21/14, 27/14, 33/14, 39/14; 2 → 5: 2/10, 6/10, ... 18/10.
        Scaling{"up_by_non_integer_ratios", 3, 2, 7, 5, {0, 0, 1, 1, 1, 2, 2}, {0, 0, 1, 1, 1}},
        // 7 → 3: 7/6, 21/6, 35/6; 5 → 2: 5/4, 15/4.
        Scaling{"down_by_non_integer_ratios", 7, 5, 3, 2, {1, 3, 5}, {1, 3}},
        // 2 → 4: 2/8, 6/8, 10/8, 14/8; 4 → 2: 4/4, 12/4.
        Scaling{"up_and_down_by_two", 2, 4, 4, 2, {0, 0, 1, 1}, {1, 3}},
        // 4 → 8: 4/16, 12/16, ... 60/16; rows without padding, so the last samples end the
        // source's memory.
        Scaling{"up_to_the_source_end", 4, 1, 8, 1, {0, 0, 1, 1, 2, 2, 3, 3}, {0}},
        // 4 → 3: 4/6, 12/6, 20/6; 3 → 3 is the identity.
        Scaling{"four_to_three", 4, 3, 3, 3, {0, 2, 3}, {0, 1, 2}}),
    twirlix_test::NameFromPrintTo());

// Rows wide enough for the stretch to gather several pixels at a time, each way it can: shrinking
// by less and by more than four times (neighbours further apart than one 16-byte read), growing,
// and ending at the last byte of the source's memory (widths whose rows have no padding).
struct WideScaling {
  int source_width, source_height, width, height;
};

// The four sizes tell the cases apart, as in "200x5 to 93x3", so no name has to be kept beside
// them.
void PrintTo(const WideScaling& c, std::ostream* os) {
  *os << c.source_width << 'x' << c.source_height << " to " << c.width << 'x' << c.height;
}

class StretchWideRowsTest : public LayerTest, public ::testing::WithParamInterface<WideScaling> {
 protected:
  // The screen can stay this small because it only serves to create the memory contexts; the wide
  // rows lie in sections.
  StretchWideRowsTest() : LayerTest(8, 6) {}
};

TEST_P(StretchWideRowsTest, TakesTheSourcePixelUnderEachTargetPixelCentre) {
  const WideScaling& c = GetParam();
  ScreenDc screen;
  MemoryDc from(screen.get());
  MemoryDc to(screen.get());
  Section source(from.get(), c.source_width, c.source_height);
  Section target(to.get(), c.width, c.height);
  source.fill_pattern();
  const HGDIOBJ stock_from = SelectObject(from.get(), source.get());
  const HGDIOBJ stock_to = SelectObject(to.get(), target.get());
  EXPECT_EQ(StretchBlt(to.get(), 0, 0, c.width, c.height, from.get(), 0, 0, c.source_width,
                       c.source_height, srccopy),
            bool_true);
  SelectObject(from.get(), stock_from);
  SelectObject(to.get(), stock_to);
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      // No term is negative, so integer division is the floor. For 200 → 93 the last column, 92,
      // gives 185 · 200 / 186 = 198, not 199.
      const int sx = (2 * x + 1) * c.source_width / (2 * c.width);
      const int sy = (2 * y + 1) * c.source_height / (2 * c.height);
      // The pattern keeps x in one byte, so a source must stay at most 256 wide for its columns to
      // differ; at 300, column 256 would pass for column 0. ASSERT ends the case at the first
      // wrong pixel instead of reporting thousands.
      ASSERT_EQ(target.pixel(x, y), pattern(sx, sy)) << x << "," << y;
    }
  }
}

// 200 → 93 steps about 2.2 source pixels per target pixel and 200 → 41 about 4.9, one on each side
// of four. 250 → 250 must copy every column, as (2x + 1) · 250 / 500 rounds down to x.
INSTANTIATE_TEST_SUITE_P(Rows, StretchWideRowsTest,
                         ::testing::Values(WideScaling{200, 5, 93, 3}, WideScaling{120, 4, 61, 2},
                                           WideScaling{200, 3, 41, 3}, WideScaling{200, 2, 47, 2},
                                           WideScaling{31, 3, 97, 4}, WideScaling{64, 2, 63, 2},
                                           WideScaling{250, 3, 250, 3}),
                         twirlix_test::NameFromPrintTo());

class StretchBltTest : public LayerTest {};

TEST_F(StretchBltTest, ClipsAtTheScreenEdge) {
  // The marker's red differs from the pattern's fixed red, so a screen pixel wrongly written by
  // the stretch cannot pass for an untouched one.
  display().write(0, 0, [] {
    Surface s(8, 6);
    s.fill(marker);
    return s;
  }());
  ScreenDc screen;
  MemoryDc from(screen.get());
  Section source(from.get(), 2, 2);
  source.fill_pattern();
  const HGDIOBJ stock = SelectObject(from.get(), source.get());

  // 2 → 4 maps target columns 0..3 to source columns 0, 0, 1, 1. Placed at (-1, -1), target
  // columns and rows 1..3 land on screen 0..2.
  EXPECT_EQ(StretchBlt(screen.get(), -1, -1, 4, 4, from.get(), 0, 0, 2, 2, srccopy), bool_true);
  SelectObject(from.get(), stock);
  const Surface shown = display().snapshot();
  // Screen columns 0..2 are target columns 1..3, hence 0, 1, 1. A mapping that started afresh at
  // the clipped edge would give 0, 0, 1.
  const int source_of[3] = {0, 1, 1};
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) {
      const Color expected = x < 3 && y < 3 ? pattern(source_of[x], source_of[y]) : marker;
      EXPECT_EQ(shown.pixel(x, y), expected) << x << "," << y;
    }
}

TEST_F(StretchBltTest, TargetPixelsSamplingOutsideTheSourceKeepTheirBytes) {
  ScreenDc screen;
  MemoryDc from(screen.get());
  MemoryDc to(screen.get());
  Section source(from.get(), 2, 1);
  Section target(to.get(), 4, 1);
  source.fill_pattern();
  target.fill(marker);
  const HGDIOBJ stock_from = SelectObject(from.get(), source.get());
  const HGDIOBJ stock_to = SelectObject(to.get(), target.get());

  // Source columns 1 + (0, 0, 1, 1): the last two lie past the 2-wide source.
  EXPECT_EQ(StretchBlt(to.get(), 0, 0, 4, 1, from.get(), 1, 0, 2, 1, srccopy), bool_true);
  SelectObject(to.get(), stock_to);
  EXPECT_EQ(target.pixel(0, 0), pattern(1, 0));
  EXPECT_EQ(target.pixel(1, 0), pattern(1, 0));
  EXPECT_EQ(target.pixel(2, 0), marker);
  EXPECT_EQ(target.pixel(3, 0), marker);

  // Source columns -1 + (0, 0, 1, 1): the first two lie before it.
  target.fill(marker);
  // The source stayed selected through both calls, so only the target goes back in; stock_to still
  // holds what has to be restored afterwards.
  SelectObject(to.get(), target.get());
  EXPECT_EQ(StretchBlt(to.get(), 0, 0, 4, 1, from.get(), -1, 0, 2, 1, srccopy), bool_true);
  SelectObject(to.get(), stock_to);
  SelectObject(from.get(), stock_from);
  EXPECT_EQ(target.pixel(0, 0), marker);
  EXPECT_EQ(target.pixel(1, 0), marker);
  EXPECT_EQ(target.pixel(2, 0), pattern(0, 0));
  EXPECT_EQ(target.pixel(3, 0), pattern(0, 0));
}

TEST_F(StretchBltTest, SamplesTheScreenAsASource) {
  // The picture covers the whole 8 × 6 screen, so every sample comes from the pattern and none
  // from the desktop.
  display().write(0, 0, pattern_surface(8, 6));
  ScreenDc screen;
  MemoryDc to(screen.get());
  Section target(to.get(), 2, 2);
  const HGDIOBJ stock = SelectObject(to.get(), target.get());

  // 8 → 2: 8/4, 24/4 = columns 2 and 6; 6 → 2: 6/4, 18/4 = rows 1 and 4.
  EXPECT_EQ(StretchBlt(to.get(), 0, 0, 2, 2, screen.get(), 0, 0, 8, 6, srccopy), bool_true);
  SelectObject(to.get(), stock);
  EXPECT_EQ(target.pixel(0, 0), pattern(2, 1));
  EXPECT_EQ(target.pixel(1, 0), pattern(6, 1));
  EXPECT_EQ(target.pixel(0, 1), pattern(2, 4));
  EXPECT_EQ(target.pixel(1, 1), pattern(6, 4));
}

TEST_F(StretchBltTest, HugeSizesStayIn64BitsAndTouchOnlyTheTarget) {
  ScreenDc screen;
  MemoryDc from(screen.get());
  MemoryDc to(screen.get());
  Section source(from.get(), 3, 3);
  Section target(to.get(), 2, 2);
  source.fill_pattern();
  const HGDIOBJ stock_from = SelectObject(from.get(), source.get());
  const HGDIOBJ stock_to = SelectObject(to.get(), target.get());
  // Twice this value is 4294967294, which no longer fits a signed 32-bit int, so the divisor of
  // the mapping needs the wider type.
  constexpr int huge = std::numeric_limits<int>::max();

  // Centre of target pixel 1 of `huge`: 3 · 3 / (2 · huge) = 0, so source pixel (0, 0) fills all.
  EXPECT_EQ(StretchBlt(to.get(), 0, 0, huge, huge, from.get(), 0, 0, 3, 3, srccopy), bool_true);
  SelectObject(to.get(), stock_to);
  SelectObject(from.get(), stock_from);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(target.pixel(x, y), pattern(0, 0));
}

TEST_F(StretchBltTest, RefusesNonPositiveSizesAndOtherOperations) {
  ScreenDc screen;
  MemoryDc dc(screen.get());
  const HDC s = screen.get(), m = dc.get();
  // Each of these four calls has one bad size, zero or negative, once for each of target width,
  // target height, source width and source height, so a missing check shows up alone.
  EXPECT_EQ(StretchBlt(s, 0, 0, 0, 2, m, 0, 0, 1, 1, srccopy), bool_false);
  EXPECT_EQ(StretchBlt(s, 0, 0, 2, -2, m, 0, 0, 1, 1, srccopy), bool_false);
  EXPECT_EQ(StretchBlt(s, 0, 0, 2, 2, m, 0, 0, 0, 1, srccopy), bool_false);
  EXPECT_EQ(StretchBlt(s, 0, 0, 2, 2, m, 0, 0, 1, -1, srccopy), bool_false);
  // Sizes and contexts are valid here, so only the operation can be the reason for the refusal.
  EXPECT_EQ(StretchBlt(s, 0, 0, 2, 2, m, 0, 0, 1, 1, 0x00EE0086), bool_false);
  EXPECT_EQ(StretchBlt(s, 0, 0, 2, 2, nullptr, 0, 0, 1, 1, srccopy), bool_false);
  // A refused call must not draw either: the screen still has to be the plain desktop that
  // LayerTest put there.
  Surface unchanged(8, 6);
  unchanged.fill(desktop_color);
  EXPECT_EQ(display().snapshot(), unchanged);
}

}  // namespace
}  // namespace platform::layer_test
