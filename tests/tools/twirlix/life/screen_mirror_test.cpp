// ScreenMirror: the rectangle it reports holds exactly the pixels that changed since the last
// update, wherever they lie, and the mirror then holds the screen as it stands.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

#include "platform/display.h"
#include "tests/support/test_names.h"
#include "tools/twirlix/life/screen_mirror.h"

namespace {

using platform::Color;
using platform::Rect;

struct Change {
  const char* what;
  std::vector<std::pair<int, int>> pixels;  // changed on a 9 × 7 screen
  std::optional<Rect> expected;
};

void PrintTo(const Change& change, std::ostream* os) {
  *os << change.what;
}

class ScreenMirrorTest : public testing::TestWithParam<Change> {};

TEST_P(ScreenMirrorTest, ReportsTheSmallestRectangleHoldingEveryChangedPixel) {
  platform::Surface desktop(9, 7);
  desktop.fill(Color{1, 2, 3});
  auto display = platform::make_headless_display(desktop);
  tools::twirlix::ScreenMirror mirror(*display);
  EXPECT_EQ(mirror.update(), (Rect{0, 0, 9, 7}));  // all of it, from black
  EXPECT_EQ(mirror.update(), std::nullopt);

  platform::Surface dot(1, 1);
  dot.fill(Color{9, 9, 9});
  for (const auto& [x, y] : GetParam().pixels) display->write(x, y, dot);
  EXPECT_EQ(mirror.update(), GetParam().expected);
  EXPECT_EQ(mirror.screen(), display->snapshot());
  EXPECT_EQ(mirror.update(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ScreenMirrorTest,
    testing::Values(Change{"none", {}, std::nullopt},
                    Change{"one pixel", {{4, 3}}, Rect{4, 3, 1, 1}},
                    Change{"corners", {{0, 0}, {8, 6}}, Rect{0, 0, 9, 7}},
                    // The leftmost change lies on a lower row than the rightmost.
                    Change{"diagonal the other way", {{7, 1}, {2, 5}}, Rect{2, 1, 6, 5}},
                    Change{"rows far apart", {{3, 0}, {5, 6}, {4, 3}}, Rect{3, 0, 3, 7}}),
    twirlix_test::NameFromPrintTo());

}  // namespace
