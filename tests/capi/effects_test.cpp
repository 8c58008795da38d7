// The component's methods and its frame listener through the C interface: the two showings of
// one form, what a listener may do while an effect plays, and an exception thrown inside, which
// must come back as an error and leave nothing behind.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/capi/capi_fixture.h"

namespace capi_test {
namespace {

// The frame every compiler lays out alike: the real first, then six 32-bit fields, no padding.
static_assert(sizeof(twirlix_frame) == 32 && offsetof(twirlix_frame, effect) == 8 &&
              offsetof(twirlix_frame, pause) == 28);

// The answer starts at -1, which is neither the 0 nor the 1 the tests compare with, so a call that
// leaves its output unwritten cannot pass for a real answer. The EXPECT_EQ records a bad status
// but lets the calling test go on.
int effect_done(twirlix_component* tw) {
  int done = -1;
  EXPECT_EQ(twirlix_effect_done(tw, &done), TWIRLIX_OK);
  return done;
}

int image_held(twirlix_component* tw) {
  int held = -1;
  EXPECT_EQ(twirlix_image_held(tw, &held), TWIRLIX_OK);
  return held;
}

// The order of calls is the test. The first opening finds no stored pair and plays nothing, the
// first closing stores the picture, and the second opening and closing then have something to
// play. The listener is set before all of it, so the empty log after the first showing proves that
// no frame was reported.
TEST_F(CApiTest, PlaysNothingTheFirstTimeThenBothEffectsAtTheStoredSize) {
  quick_effects();
  FrameLog log;
  ASSERT_EQ(twirlix_set_frame_listener(tw_, &log_frame, &log), TWIRLIX_OK);

  // Clears the recorded reason, so the text checked after the opening must come from that opening.
  ASSERT_EQ(twirlix_forget_why(), TWIRLIX_OK);
  EXPECT_STREQ(twirlix_last_why(), "");
  ASSERT_EQ(twirlix_rotate_create(tw_), TWIRLIX_OK);  // no stored picture yet
  EXPECT_EQ(effect_done(tw_), 0);
  EXPECT_NE(std::string(twirlix_last_why()).find("the opening plays nothing: no stored pair yet"),
            std::string::npos)
      << twirlix_last_why();
  ASSERT_EQ(twirlix_form_show(form_), TWIRLIX_OK);
  ASSERT_EQ(twirlix_rotate_closes(tw_), TWIRLIX_OK);  // stores it, plays no closing
  EXPECT_TRUE(log.frames.empty());
  EXPECT_EQ(effect_done(tw_), 0);

  ASSERT_EQ(twirlix_rotate_create(tw_), TWIRLIX_OK);
  EXPECT_EQ(effect_done(tw_), 1);
  EXPECT_EQ(image_held(tw_), 1);
  // Counted before the closing plays. The log is not cleared in between, so this is also the
  // position at which the closing's frames begin.
  const int opening = log.count(TWIRLIX_OPENING);
  EXPECT_GT(opening, 0);
  EXPECT_EQ(log.drawn(TWIRLIX_OPENING), opening);
  ASSERT_EQ(twirlix_form_show(form_), TWIRLIX_OK);
  ASSERT_EQ(twirlix_rotate_closes(tw_), TWIRLIX_OK);
  EXPECT_GT(log.drawn(TWIRLIX_CLOSING), 0);
  EXPECT_EQ(image_held(tw_), 0);
  EXPECT_EQ(effect_done(tw_), 1);

  // The log holds both effects in one list, but the index restarts at 0 with each effect. If the
  // opening had 12 frames, log entry 14 would be a closing frame and must carry index 14 - 12 = 2.
  for (std::size_t i = 0; i < log.frames.size(); ++i) {
    const twirlix_frame& frame = log.frames[i];
    const int first = frame.effect == TWIRLIX_OPENING ? 0 : opening;
    EXPECT_EQ(frame.index, static_cast<int>(i) - first) << "frame " << i;
    EXPECT_EQ(frame.pause, 0u);
  }
  EXPECT_EQ(log.frames.front().width, 8u);  // starts at WdminCreate
}

// The position stays where the last set_bounds put it, at 10, 20, while the size of 50 by 30 is
// replaced by the form's recorded one.
TEST_F(CApiTest, ResizeGivesTheFormBackItsRecordedSize) {
  ASSERT_EQ(twirlix_rotate_create(tw_), TWIRLIX_OK);
  ASSERT_EQ(twirlix_form_set_bounds(form_, 10, 20, 50, 30), TWIRLIX_OK);
  ASSERT_EQ(twirlix_rotate_resize(tw_), TWIRLIX_OK);
  int left = 0, top = 0, width = 0, height = 0;
  ASSERT_EQ(twirlix_form_get_bounds(form_, &left, &top, &width, &height), TWIRLIX_OK);
  EXPECT_EQ(left, 10);
  EXPECT_EQ(top, 20);
  EXPECT_EQ(width, kFormWidth);
  EXPECT_EQ(height, kFormHeight);
  // Each output pointer may be null; with four nulls the call still succeeds.
  EXPECT_EQ(twirlix_form_get_bounds(form_, nullptr, nullptr, nullptr, nullptr), TWIRLIX_OK);
}

TEST_F(CApiTest, WriteRastrStoresOnceAndTheScreenShowsTheForm) {
  ASSERT_EQ(twirlix_form_show(form_), TWIRLIX_OK);
  ASSERT_EQ(twirlix_write_rastr(tw_), TWIRLIX_OK);
  EXPECT_EQ(effect_done(tw_), 1);
  EXPECT_EQ(twirlix_rotate_close(tw_), TWIRLIX_OK);  // nothing held: draws nothing
  // The flag tells about the latest call, not the past: write_rastr had set it to 1, and a closing
  // with no picture held puts it back to 0.
  EXPECT_EQ(effect_done(tw_), 0);

  int width = 0, height = 0;
  ASSERT_EQ(twirlix_screen_size(&width, &height), TWIRLIX_OK);
  ASSERT_EQ(width, 320);
  ASSERT_EQ(height, 240);
  const size_t stride = 320 * 3 + 5;  // any stride of at least a row
  // The last row needs no padding after it, so the least size is 239 full strides and one bare
  // row: 965 * 239 + 960 = 231595 bytes. One byte less must be refused as too small.
  std::vector<unsigned char> screen(stride * 239 + 320 * 3);
  EXPECT_EQ(twirlix_screen_read(screen.data(), screen.size() - 1, stride), TWIRLIX_TOO_SMALL);
  ASSERT_EQ(twirlix_screen_read(screen.data(), screen.size(), stride), TWIRLIX_OK);
  // Rows run from the top at three bytes a pixel, so this is the form's top left pixel on the
  // screen.
  const unsigned char* corner = &screen[kFormTop * stride + kFormLeft * 3];
  EXPECT_EQ(corner[0], 0);  // the green corner of the form's picture
  EXPECT_EQ(corner[1], 220);
  EXPECT_EQ(corner[2], 0);
}

// Carries the two handles into the listener through its data pointer and brings the statuses back
// out. The test compares the results by position, so the order of the calls in reenter matters.
struct Reentry {
  twirlix_form* form = nullptr;
  twirlix_component* tw = nullptr;
  std::vector<twirlix_status> results;
  std::string wdmin;
};

// Acts on an effect's first frame and ignores the later ones, so one opening gives exactly five
// results. The first four calls would free, replay or replace what is in use; the fifth reads a
// property.
void TWIRLIX_CALL reenter(const twirlix_frame* frame, void* data) {
  auto& reentry = *static_cast<Reentry*>(data);
  if (frame->index != 0) return;
  reentry.results.push_back(twirlix_component_free(reentry.tw));
  reentry.results.push_back(twirlix_form_free(reentry.form));
  reentry.results.push_back(twirlix_rotate_create(reentry.tw));
  reentry.results.push_back(twirlix_use_headless_display(0, 0));
  // Zeroed, so that it is still a terminated string if the call writes nothing into it.
  char buffer[16] = {};
  reentry.results.push_back(
      twirlix_get_property(reentry.tw, "WdminCreate", buffer, sizeof buffer, nullptr));
  reentry.wdmin = buffer;
}

// The show and closing come first to store a picture. Without one the opening would play no
// frames, the listener would not run and the results would stay empty.
TEST_F(CApiTest, AListenerCannotFreeOrReplayWhatIsPlayingButMayReadIt) {
  quick_effects();
  ASSERT_EQ(twirlix_form_show(form_), TWIRLIX_OK);
  ASSERT_EQ(twirlix_rotate_closes(tw_), TWIRLIX_OK);
  Reentry reentry{form_, tw_, {}, {}};
  ASSERT_EQ(twirlix_set_frame_listener(tw_, &reenter, &reentry), TWIRLIX_OK);
  ASSERT_EQ(twirlix_rotate_create(tw_), TWIRLIX_OK);
  EXPECT_EQ(reentry.results, (std::vector<twirlix_status>{TWIRLIX_BUSY, TWIRLIX_BUSY, TWIRLIX_BUSY,
                                                          TWIRLIX_BUSY, TWIRLIX_OK}));
  EXPECT_EQ(reentry.wdmin, "8");
  // The listener goes before the closing plays, because the closing's own frame 0 would set off
  // the same five calls again.
  ASSERT_EQ(twirlix_set_frame_listener(tw_, nullptr, nullptr), TWIRLIX_OK);
  EXPECT_EQ(twirlix_rotate_closes(tw_), TWIRLIX_OK);  // no longer busy
}

// Indexes count from 0, so index 2 is the third frame: the exception leaves from the middle of an
// effect, after two frames went through.
void TWIRLIX_CALL throw_at_third_frame(const twirlix_frame* frame, void*) {
  if (frame->index == 2) throw std::runtime_error("listener gave up");
}

TEST_F(CApiTest, AnExceptionInsideComesBackAsAnErrorAndLeavesNoHandleBehind) {
  quick_effects();
  ASSERT_EQ(twirlix_form_show(form_), TWIRLIX_OK);
  ASSERT_EQ(twirlix_rotate_closes(tw_), TWIRLIX_OK);
  // Taken once the picture is stored and before anything is held, so the same count must come back
  // after the failed opening, a whole opening and a close.
  const platform::LiveHandles before = platform::live_handles();
  ASSERT_EQ(twirlix_set_frame_listener(tw_, &throw_at_third_frame, nullptr), TWIRLIX_OK);
  EXPECT_EQ(twirlix_rotate_create(tw_), TWIRLIX_FAILED);
  EXPECT_STREQ(twirlix_last_error(), "listener gave up");
  // The component is usable again, and whatever the effect held is given back by the next
  // opening or on destruction.
  ASSERT_EQ(twirlix_set_frame_listener(tw_, nullptr, nullptr), TWIRLIX_OK);
  ASSERT_EQ(twirlix_rotate_create(tw_), TWIRLIX_OK);
  // Releases the picture the successful opening left held; without this the handle counts could
  // not match the earlier ones.
  ASSERT_EQ(twirlix_rotate_close(tw_), TWIRLIX_OK);
  EXPECT_EQ(platform::live_handles(), before);
}

}  // namespace
}  // namespace capi_test
