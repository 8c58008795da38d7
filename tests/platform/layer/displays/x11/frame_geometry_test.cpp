// Where a manager's frame lies around a client, for each window gravity, and the way back from a
// frame to the client to ask for: a client of 50 x 30 with a border of 2 at (100, 200), in a frame
// with unequal sides, so that a side taken for another shows.
#include "platform/layer/displays/x11/frame_geometry.h"

#include <gtest/gtest.h>

#include <X11/X.h>

#include <ostream>

#include "tests/support/test_names.h"

namespace platform::layer::x11 {
namespace {

constexpr FrameExtents kSides{3, 5, 20, 7};
constexpr Rect kClient{100, 200, 50, 30};
constexpr int kBorder = 2;

struct Case {
  const char* name;
  int gravity;
  Rect frame;  // the frame to come around kClient
  friend void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }
};

class FrameGeometryTest : public testing::TestWithParam<Case> {};

TEST_P(FrameGeometryTest, TheFrameToComeAndTheClientToAskForAreInverses) {
  const Case& c = GetParam();
  EXPECT_EQ(frame_to_come(kClient, kSides, c.gravity, kBorder), c.frame);
  EXPECT_EQ(client_for_frame(c.frame, kSides, c.gravity, kBorder), kClient);
}

// 58 x 57 frames: 8 more across, 27 more down.
INSTANTIATE_TEST_SUITE_P(
    Gravities, FrameGeometryTest,
    testing::Values(Case{"NorthWest", NorthWestGravity, Rect{100, 200, 58, 57}},
                    Case{"Unknown", 99, Rect{100, 200, 58, 57}},
                    Case{"North", NorthGravity, Rect{96, 200, 58, 57}},
                    Case{"NorthEast", NorthEastGravity, Rect{92, 200, 58, 57}},
                    Case{"West", WestGravity, Rect{100, 187, 58, 57}},
                    Case{"Center", CenterGravity, Rect{96, 187, 58, 57}},
                    Case{"East", EastGravity, Rect{92, 187, 58, 57}},
                    Case{"SouthWest", SouthWestGravity, Rect{100, 173, 58, 57}},
                    Case{"South", SouthGravity, Rect{96, 173, 58, 57}},
                    Case{"SouthEast", SouthEastGravity, Rect{92, 173, 58, 57}},
                    // The inside stays: it starts at 102, 202, and the frame's sides lie before it.
                    Case{"Static", StaticGravity, Rect{99, 182, 58, 57}}),
    twirlix_test::NameFromPrintTo());

TEST(FrameGeometry, AFramedClientIsSurroundedByItsSides) {
  EXPECT_EQ(frame_around(kClient, kSides), (Rect{97, 180, 58, 57}));
  EXPECT_EQ(frame_around(kClient, FrameExtents{}), kClient);
}

TEST(FrameGeometry, AFrameSmallerThanItsSidesAsksForTheSmallestClient) {
  EXPECT_EQ(client_for_frame(Rect{0, 0, 4, 10}, kSides, NorthWestGravity, 0), (Rect{0, 0, 1, 1}));
}

}  // namespace
}  // namespace platform::layer::x11
