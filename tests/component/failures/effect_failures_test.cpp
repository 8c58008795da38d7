// No memory, or a frame listener that throws, in the middle of an effect: the exception leaves the
// public method, and every handle the method made is released on the way (it once left 3 device
// contexts and 2 bitmaps alive). The picture held for the closing goes as well, so the component
// holds nothing it cannot account for.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "tests/component/effects/effect_fixture.h"
#include "tests/component/failures/failing_allocations.h"

namespace failures_test {
namespace {

using effects_test::EffectTest;
using effects_test::pattern;

constexpr platform::LiveHandles kNone{0, 0, 0};
constexpr platform::LiveHandles kHeldImage{1, 1, 0};

class EffectFailures : public EffectTest {
 protected:
  void SetUp() override {
    store_pair(10, 10, pattern(60, 40, 4));
    form_.Hide();
    TTwirlix& t = twirlix();
    t.SetWdminCreate(12);  // 60 × 40: five opening frames, four closing ones
    t.SetDobwdCreate(6);
    t.SetWdminClose(12);
    t.SetDobwdClose(6);
  }
  // Runs `method` with the n-th allocation failing, for n = 1, 2, ... until a run no longer reaches
  // the failure; gives how many runs failed. After each failed run `check` looks at the component.
  // Unless `may_absorb`, the failure must leave the method.
  template <class Check>
  int fail_each_allocation(void (TTwirlix::*method)(), void (TTwirlix::*before)(), Check check,
                           bool may_absorb = false) {
    for (long n = 1;; ++n) {
      SCOPED_TRACE("allocation " + std::to_string(n));
      if (before != nullptr) (twirlix().*before)();
      bool thrown = false;
      {
        FailingAllocations failing(n);
        try {
          (twirlix().*method)();
        } catch (const std::bad_alloc&) {
          thrown = true;
        }
        if (!failing.failed()) return static_cast<int>(n - 1);
      }
      EXPECT_TRUE(thrown || may_absorb) << "the failure did not leave the method";
      check();
      if (::testing::Test::HasFailure()) return static_cast<int>(n);
    }
  }
};

TEST_F(EffectFailures, NoMemoryAnywhereInTheOpeningLeavesNoHandle) {
  const int points = fail_each_allocation(&TTwirlix::Rotate_Create, nullptr, [&] {
    EXPECT_FALSE(twirlix().image_held());
    EXPECT_EQ(platform::live_handles(), kNone);
  });
  EXPECT_GT(points, 5);
  EXPECT_TRUE(twirlix().image_held()) << "the last run had all it needed";
}

TEST_F(EffectFailures, NoMemoryAnywhereInTheClosingLeavesNoHandle) {
  const int points = fail_each_allocation(&TTwirlix::Rotate_Close, &TTwirlix::Rotate_Create, [&] {
    EXPECT_FALSE(twirlix().image_held());
    EXPECT_EQ(platform::live_handles(), kNone);
  });
  EXPECT_GT(points, 5);
}

// Without memory for the captured pixels there is no picture to store, which is no error; any
// other failure leaves the method. Either way nothing stays open.
TEST_F(EffectFailures, NoMemoryAnywhereInStoringThePictureLeavesNoHandle) {
  form_.Show();
  // A close without a held picture clears EffectDone, so that every run stores again.
  const int points = fail_each_allocation(
      &TTwirlix::Write_Rastr, &TTwirlix::Rotate_Close,
      [&] { EXPECT_EQ(platform::live_handles(), kNone); }, /*may_absorb=*/true);
  EXPECT_GT(points, 5);
}

TEST_F(EffectFailures, AFrameListenerThatThrowsLeavesNoHandle) {
  struct Stop : std::runtime_error {
    Stop() : std::runtime_error("stop") {}
  };
  for (const int throwing_frame : {0, 1, 3}) {
    SCOPED_TRACE(throwing_frame);
    int frames = 0;
    twirlix().set_frame_listener([&](const effect::FrameEvent&) {
      if (frames++ == throwing_frame) throw Stop();
    });
    EXPECT_THROW(twirlix().Rotate_Create(), Stop);
    EXPECT_FALSE(twirlix().image_held());
    EXPECT_EQ(platform::live_handles(), kNone);

    twirlix().set_frame_listener({});
    twirlix().Rotate_Create();
    ASSERT_EQ(platform::live_handles(), kHeldImage);
    frames = 0;
    twirlix().set_frame_listener([&](const effect::FrameEvent&) {
      if (frames++ == throwing_frame) throw Stop();
    });
    EXPECT_THROW(twirlix().Rotate_Close(), Stop);
    EXPECT_FALSE(twirlix().image_held());
    EXPECT_EQ(platform::live_handles(), kNone);
    twirlix().set_frame_listener({});
  }
}

}  // namespace
}  // namespace failures_test
