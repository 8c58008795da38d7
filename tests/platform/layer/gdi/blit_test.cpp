// BitBlt: what is copied when the rectangle reaches past the screen or a bitmap, between memory
// contexts, within one context, from and to the stock bitmap; and what is refused.
#include <ostream>

#include "tests/platform/layer/test_support.h"
#include "tests/support/test_names.h"

namespace platform::layer_test {
namespace {

// The 8 × 6 screen shows the test pattern.
class BitBltTest : public LayerTest {
 protected:
  // The pattern covers all 48 pixels before a test begins, so a stray write anywhere on the screen
  // shows up as a difference from pattern(x, y).
  BitBltTest() { display().write(0, 0, pattern_surface(8, 6)); }
};

struct Capture {
  // May be negative or past the screen's edges, since clipping is what the cases vary.
  int x, y;  // screen position of the captured 4 × 3 rectangle's top-left corner
};

void PrintTo(const Capture& c, std::ostream* os) {
  *os << "at " << c.x << ", " << c.y;
}

class ScreenCaptureTest : public BitBltTest, public ::testing::WithParamInterface<Capture> {};

// The bitmap starts out filled with the marker, which tells pixels BitBlt skipped from pixels it
// copied.
TEST_P(ScreenCaptureTest, TakesWhatLiesOnTheScreenAndLeavesTheRest) {
  const Capture c = GetParam();
  ScreenDc screen;
  MemoryDc memory(screen.get());
  Section target(memory.get(), 4, 3);
  target.fill(marker);
  const HGDIOBJ stock = SelectObject(memory.get(), target.get());

  EXPECT_EQ(BitBlt(memory.get(), 0, 0, 4, 3, screen.get(), c.x, c.y, srccopy), bool_true);
  // Locals are destroyed in reverse order, so the section goes before its context. DeleteObject
  // refuses a bitmap that is still selected, hence the stock bitmap goes back first, here and in
  // the tests below.
  SelectObject(memory.get(), stock);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      // Worked out in 64 bits: for the capture at y = 2147483647, row 1 would already overflow an
      // int.
      const std::int64_t sx = std::int64_t{c.x} + x, sy = std::int64_t{c.y} + y;
      const bool on_screen = sx >= 0 && sx < 8 && sy >= 0 && sy < 6;
      // The casts back to int are evaluated only when the position is on the screen, so they
      // cannot truncate. For the capture at -2, -1, target pixel (2, 1) shows screen pixel (0, 0),
      // and only columns 2 and 3 of rows 1 and 2 are copied.
      EXPECT_EQ(target.pixel(x, y),
                on_screen ? pattern(static_cast<int>(sx), static_cast<int>(sy)) : marker)
          << x << "," << y;
    }
}

// The captures that miss the screen altogether also expect bool_true: a rectangle with nothing to
// copy is a success that leaves the bitmap as it was, not a failure.
INSTANTIATE_TEST_SUITE_P(Edges, ScreenCaptureTest,
                         ::testing::Values(Capture{2, 1},    // inside
                                           Capture{-2, -1},  // past the top-left corner
                                           Capture{6, 4},    // past the bottom-right corner
                                           Capture{5, -2},   // past the top and the right edge
                                           Capture{8, 0},    // wholly right of the screen
                                           Capture{-4, 6},   // wholly outside, left and below
                                           Capture{-2147483647, 2147483647}),  // no wrap-around
                         twirlix_test::NameFromPrintTo());

TEST_F(BitBltTest, PaintsOnlyWhatFallsOnTheScreen) {
  ScreenDc screen;
  MemoryDc memory(screen.get());
  Section source(memory.get(), 4, 3);
  source.fill(marker);
  const HGDIOBJ stock = SelectObject(memory.get(), source.get());

  // The rectangle covers columns -2 to 1 and rows 4 to 6. Columns 0 and 1 of rows 4 and 5 are on
  // the screen, so four of the twelve source pixels are painted.
  EXPECT_EQ(BitBlt(screen.get(), -2, 4, 4, 3, memory.get(), 0, 0, srccopy), bool_true);
  SelectObject(memory.get(), stock);
  const Surface shown = display().snapshot();
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool painted = x < 2 && y >= 4;
      EXPECT_EQ(shown.pixel(x, y), painted ? marker : pattern(x, y)) << x << "," << y;
    }
}

// Both bitmaps clip the same call. Of the 4 × 4 pixels asked for, target row -1 and target column
// 4 fall off the target, and source column 5 falls off the source as well, which leaves 3 × 3
// pixels to copy.
TEST_F(BitBltTest, CopiesBetweenMemoryContextsInsideBothBitmaps) {
  ScreenDc screen;
  MemoryDc from(screen.get());
  MemoryDc to(screen.get());
  Section source(from.get(), 5, 4);
  Section target(to.get(), 4, 4);
  source.fill_pattern();
  target.fill(marker);
  const HGDIOBJ stock_from = SelectObject(from.get(), source.get());
  const HGDIOBJ stock_to = SelectObject(to.get(), target.get());

  // Target pixel (x, y) takes source pixel (x + 1, y + 1): target column 0 and row 3 have no
  // source pixel and keep their bytes.
  EXPECT_EQ(BitBlt(to.get(), 1, -1, 4, 4, from.get(), 2, 0, srccopy), bool_true);
  SelectObject(from.get(), stock_from);
  SelectObject(to.get(), stock_to);
  const Color m = marker;
  // Indexed [y][x], so each line of the table reads as one row of the target.
  const Color expected[4][4] = {
      {m, pattern(2, 1), pattern(3, 1), pattern(4, 1)},
      {m, pattern(2, 2), pattern(3, 2), pattern(4, 2)},
      {m, pattern(2, 3), pattern(3, 3), pattern(4, 3)},
      {m, m, m, m},
  };
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(target.pixel(x, y), expected[y][x]) << x << "," << y;
}

TEST_F(BitBltTest, CopiesWithinOneContextAsIfThroughACopy) {
  ScreenDc screen;
  MemoryDc dc(screen.get());
  Section square(dc.get(), 3, 3);
  square.fill_pattern();
  const HGDIOBJ stock = SelectObject(dc.get(), square.get());

  // Down and to the right by one: every source pixel is read before it is overwritten.
  EXPECT_EQ(BitBlt(dc.get(), 1, 1, 2, 2, dc.get(), 0, 0, srccopy), bool_true);
  SelectObject(dc.get(), stock);
  // Pixel (1, 1) is both a source and a target. A plain copy from the top-left would overwrite it
  // with pattern(0, 0) and then carry that on to (2, 2), where pattern(1, 1) is expected.
  const Color expected[3][3] = {
      {pattern(0, 0), pattern(1, 0), pattern(2, 0)},
      {pattern(0, 1), pattern(0, 0), pattern(1, 0)},
      {pattern(0, 2), pattern(0, 1), pattern(1, 1)},
  };
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(square.pixel(x, y), expected[y][x]) << x << "," << y;
}

// A memory context that had nothing selected into it still holds the stock bitmap, so it can be
// the source or the target of a copy straight away.
TEST_F(BitBltTest, TheStockBitmapIsOneBlackPixelThatKeepsNothing) {
  ScreenDc screen;
  MemoryDc fresh(screen.get());
  EXPECT_EQ(BitBlt(screen.get(), 3, 2, 2, 2, fresh.get(), 0, 0, srccopy), bool_true);
  // Of the 2 × 2 rectangle only its first pixel has a source pixel, so (3, 2) turns black and the
  // other three keep the pattern.
  Surface expected = pattern_surface(8, 6);
  expected.set_pixel(3, 2, Color{});
  EXPECT_EQ(display().snapshot(), expected);

  // Drawing on the stock bitmap reports success but is not kept. The next copy brings its pixel to
  // the screen at (4, 2), which the first copy left with its pattern, so the black found there
  // must come from this one.
  EXPECT_EQ(BitBlt(fresh.get(), 0, 0, 1, 1, screen.get(), 0, 0, srccopy), bool_true);
  EXPECT_EQ(BitBlt(screen.get(), 4, 2, 1, 1, fresh.get(), 0, 0, srccopy), bool_true);
  EXPECT_EQ(display().snapshot().pixel(4, 2), Color{}) << "still black";
}

// Each call has one thing wrong and is otherwise valid, so a refusal can only come from that one
// argument.
TEST_F(BitBltTest, RefusesOtherOperationsEmptySizesAndMissingContexts) {
  ScreenDc screen;
  MemoryDc memory(screen.get());
  Section target(memory.get(), 2, 2);
  target.fill(marker);
  const HGDIOBJ stock = SelectObject(memory.get(), target.get());
  const HDC m = memory.get(), s = screen.get();
  // A genuine Win32 raster operation, which shows that srccopy is accepted by its value and other
  // known codes are turned down.
  constexpr DWORD srcpaint = 0x00EE0086;

  EXPECT_EQ(BitBlt(m, 0, 0, 2, 2, s, 0, 0, srcpaint), bool_false);
  EXPECT_EQ(BitBlt(m, 0, 0, 0, 2, s, 0, 0, srccopy), bool_false);
  EXPECT_EQ(BitBlt(m, 0, 0, 2, -1, s, 0, 0, srccopy), bool_false);
  EXPECT_EQ(BitBlt(m, 0, 0, 2, 2, nullptr, 0, 0, srccopy), bool_false);
  EXPECT_EQ(BitBlt(nullptr, 0, 0, 2, 2, s, 0, 0, srccopy), bool_false);
  SelectObject(m, stock);
  // One check after all five calls is enough, because none of them may write a single pixel.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(target.pixel(x, y), marker);
}

// The screen context is made while the first display is current, yet it must draw on whichever
// display is current when BitBlt is called.
TEST_F(BitBltTest, AScreenContextDrawsOnTheDisplayInPlaceAtEachCall) {
  ScreenDc screen;
  MemoryDc memory(screen.get());
  Section source(memory.get(), 1, 1);
  source.fill(marker);
  const HGDIOBJ stock = SelectObject(memory.get(), source.get());
  {
    // The replacement display lasts until the end of this block. Pixel (2, 2) is the last one of
    // its 3 × 3 screen and exists on the first display too, so drawing on the wrong one would be
    // noticed below.
    DisplayScope other(make_headless_display(3, 3));
    EXPECT_EQ(BitBlt(screen.get(), 2, 2, 1, 1, memory.get(), 0, 0, srccopy), bool_true);
    EXPECT_EQ(current_display().snapshot().pixel(2, 2), marker);
  }
  SelectObject(memory.get(), stock);
  EXPECT_EQ(display().snapshot(), pattern_surface(8, 6)) << "the first display was not touched";
}

}  // namespace
}  // namespace platform::layer_test
