// Sleep: a clock put in place takes every pause, the wait-forever value included; at the end of
// its scope the previous clock is back. Without one, Sleep really waits.
#include <chrono>

#include "tests/platform/layer/test_support.h"

namespace platform::layer_test {
namespace {

TEST(SleepClockTest, APlacedClockTakesThePausesUntilItsScopeEnds) {
  RecordingClock outer;
  RecordingClock inner;
  {
    SleepClockScope outer_scope(outer);
    Sleep(60);
    {
      SleepClockScope inner_scope(inner);
      Sleep(infinite);  // returns at once: the clock only records it
      Sleep(0);
    }
    Sleep(7);
  }
  EXPECT_EQ(outer.pauses(), (std::vector<DWORD>{60, 7}));
  EXPECT_EQ(inner.pauses(), (std::vector<DWORD>{infinite, 0}));
}

TEST(SleepClockTest, WithoutAClockSleepReallyWaits) {
  const auto start = std::chrono::steady_clock::now();
  Sleep(15);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(15));
}

}  // namespace
}  // namespace platform::layer_test
