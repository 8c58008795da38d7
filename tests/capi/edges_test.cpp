// The interface's edges: bounds whose far edge lies past the largest int are refused, and a
// second thread is refused while the first one's forms live, rather than both corrupting what
// the library keeps (run under the asan preset, these show any overflow or heap damage).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <string>
#include <thread>
#include <vector>

#include "tests/capi/capi_fixture.h"

namespace capi_test {
namespace {

using ::testing::HasSubstr;

struct Bounds {
  int left, top, width, height;
};

TEST_F(CApiTest, BoundsPastTheLargestCoordinateAreRefusedAndTheFormKeepsItsOwn) {
  const Bounds cases[] = {{INT_MAX - 5, INT_MAX - 5, 64, 48},
                            {0, INT_MAX - 47, 64, 48},
                            {INT_MAX - 63, 0, 64, 48},
                            {INT_MIN, INT_MIN, 0, 0}};  // fits: a control for the table
  for (const Bounds& b : cases) {
    SCOPED_TRACE(std::to_string(b.left) + ", " + std::to_string(b.top));
    const bool fits = b.width == 0;
    const twirlix_status status = twirlix_form_set_bounds(form_, b.left, b.top, b.width, b.height);
    const std::string error = twirlix_last_error();
    const std::string english = twirlix_last_error_english();
    Bounds now{};
    ASSERT_EQ(twirlix_form_get_bounds(form_, &now.left, &now.top, &now.width, &now.height),
              TWIRLIX_OK);
    if (fits) {
      EXPECT_EQ(status, TWIRLIX_OK);
      EXPECT_EQ(now.left, INT_MIN);
      continue;
    }
    EXPECT_EQ(status, TWIRLIX_REFUSED);
    EXPECT_THAT(error, HasSubstr("largest coordinate"));
    EXPECT_THAT(english, HasSubstr("largest coordinate"));
    EXPECT_EQ(now.left, kFormLeft);
    EXPECT_EQ(now.top, kFormTop);
    EXPECT_EQ(now.width, kFormWidth);
    twirlix_form* made = reinterpret_cast<twirlix_form*>(1);
    EXPECT_EQ(twirlix_form_create(b.left, b.top, b.width, b.height, &made), TWIRLIX_REFUSED);
    EXPECT_EQ(made, nullptr);
    ASSERT_EQ(twirlix_form_set_bounds(form_, kFormLeft, kFormTop, kFormWidth, kFormHeight),
              TWIRLIX_OK);
  }
}

// At the last coordinates that fit, both showings run (off the screen) with nothing wrapping.
TEST_F(CApiTest, AFormAtTheLastCoordinatesPlaysWithoutOverflow) {
  quick_effects();
  for (int showing = 0; showing < 2; ++showing) {
    ASSERT_EQ(twirlix_rotate_create(tw_), TWIRLIX_OK);
    ASSERT_EQ(twirlix_form_show(form_), TWIRLIX_OK);
    ASSERT_EQ(twirlix_rotate_closes(tw_), TWIRLIX_OK);
    ASSERT_EQ(twirlix_form_set_bounds(form_, INT_MAX - kFormWidth, INT_MAX - kFormHeight,
                                      kFormWidth, kFormHeight),
              TWIRLIX_OK);
  }
  FrameLog log;
  ASSERT_EQ(twirlix_set_frame_listener(tw_, &log_frame, &log), TWIRLIX_OK);
  ASSERT_EQ(twirlix_rotate_create(tw_), TWIRLIX_OK);
  EXPECT_GT(log.count(TWIRLIX_OPENING), 0);
}

// Runs `body` on a thread of its own and waits for it.
template <class Body>
void on_another_thread(Body body) {
  std::thread thread(body);
  thread.join();
}

TEST_F(CApiTest, AnotherThreadIsRefusedWhileTheFirstThreadsFormsLive) {
  on_another_thread([&] {
    twirlix_form* form = nullptr;
    EXPECT_EQ(twirlix_form_create(0, 0, 10, 10, &form), TWIRLIX_WRONG_THREAD);
    EXPECT_EQ(form, nullptr);
    EXPECT_THAT(twirlix_last_error(), HasSubstr("another thread"));
    EXPECT_EQ(twirlix_rotate_create(tw_), TWIRLIX_WRONG_THREAD);
    EXPECT_EQ(twirlix_set_property(tw_, "DobwdCreate", "2"), TWIRLIX_WRONG_THREAD);
    EXPECT_EQ(twirlix_form_free(form_), TWIRLIX_WRONG_THREAD);
    EXPECT_EQ(twirlix_use_headless_display(0, 0), TWIRLIX_WRONG_THREAD);
  });
  // The first thread's objects are as they were, and its last error is its own.
  EXPECT_STREQ(twirlix_last_error(), "");
  EXPECT_EQ(get("DobwdCreate"), "1");
  ASSERT_EQ(twirlix_form_free(form_), TWIRLIX_OK);
  form_ = nullptr;

  // With nothing of the first thread's left, another may take the interface, and then the
  // first is the one refused.
  twirlix_form* theirs = nullptr;
  on_another_thread([&] { EXPECT_EQ(twirlix_form_create(0, 0, 10, 10, &theirs), TWIRLIX_OK); });
  twirlix_form* mine = nullptr;
  EXPECT_EQ(twirlix_form_create(0, 0, 10, 10, &mine), TWIRLIX_WRONG_THREAD);
  on_another_thread([&] { EXPECT_EQ(twirlix_form_free(theirs), TWIRLIX_OK); });
  EXPECT_EQ(twirlix_form_create(0, 0, 10, 10, &mine), TWIRLIX_OK);
  EXPECT_EQ(twirlix_form_free(mine), TWIRLIX_OK);
}

// Threads that each make, play and free forms of their own at once: every call either does its
// work or is refused whole; none damages another's.
TEST_F(CApiTest, ThreadsPlayingAtOnceAreServedOneAtATime) {
  ASSERT_EQ(twirlix_form_free(form_), TWIRLIX_OK);
  form_ = nullptr;
  constexpr int kThreads = 4;
  constexpr int kLives = 25;
  std::atomic<int> lived{0};
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int life = 0; life < kLives; ++life) {
        twirlix_form* form = nullptr;
        const twirlix_status made = twirlix_form_create(10, 10, 32, 24, &form);
        if (made == TWIRLIX_WRONG_THREAD) continue;
        if (made != TWIRLIX_OK) {
          wrong.fetch_add(1);
          continue;
        }
        twirlix_component* tw = nullptr;
        bool ok = twirlix_component_create(form, &tw) == TWIRLIX_OK;
        for (const char* name : {"WdminCreate", "DobwdCreate", "WdminClose", "DobwdClose"})
          ok = twirlix_set_property(tw, name, "8") == TWIRLIX_OK && ok;
        ok = twirlix_rotate_create(tw) == TWIRLIX_OK && ok;
        ok = twirlix_form_show(form) == TWIRLIX_OK && ok;
        ok = twirlix_rotate_closes(tw) == TWIRLIX_OK && ok;
        ok = twirlix_form_free(form) == TWIRLIX_OK && ok;
        (ok ? lived : wrong).fetch_add(1);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_GT(lived.load(), 0);
}

}  // namespace
}  // namespace capi_test
