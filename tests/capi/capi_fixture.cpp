/*
 * Builds the stage for each C interface test: a headless screen first, then a form on it, the
 * form's picture, and a component on the form. The constructor uses EXPECT because GoogleTest's
 * ASSERT macros return from the function, which a constructor does not allow. FrameLog and
 * log_frame work as a pair: the listener fills the log passed as its data pointer.
 */
#include "tests/capi/capi_fixture.h"

#include <vector>

namespace capi_test {

CApiTest::CApiTest() {
  EXPECT_EQ(twirlix_use_headless_display(320, 240), TWIRLIX_OK) << twirlix_last_error();
  EXPECT_EQ(twirlix_form_create(kFormLeft, kFormTop, kFormWidth, kFormHeight, &form_), TWIRLIX_OK);
  // Red on blue with a green corner at the top left: a mirror or a turn shows.
  std::vector<unsigned char> picture(kFormWidth * kFormHeight * 3);
  for (int y = 0; y < kFormHeight; ++y) {
    for (int x = 0; x < kFormWidth; ++x) {
      unsigned char* pixel = &picture[static_cast<std::size_t>((y * kFormWidth + x) * 3)];
      const bool corner = x < 10 && y < 8;
      pixel[0] = corner ? 0 : 200;
      pixel[1] = corner ? 220 : 0;
      // Column 25 of row 20 gives (200, 0, 230), inside a stripe over columns 21 to 29; column 5
      // of row 3 gives (0, 220, 0).
      pixel[2] = corner ? 0 : (x > 20 && x < 30 ? 230 : 0);
    }
  }
  EXPECT_EQ(
      twirlix_form_set_picture(form_, picture.data(), kFormWidth, kFormHeight, kFormWidth * 3),
      TWIRLIX_OK);
  EXPECT_EQ(twirlix_component_create(form_, &tw_), TWIRLIX_OK) << twirlix_last_error();
}

CApiTest::~CApiTest() {
  // Freeing the form also frees tw_, so the component needs no call of its own.
  EXPECT_EQ(twirlix_form_free(form_), TWIRLIX_OK) << twirlix_last_error();
}

std::string CApiTest::get(const char* name) {
  char buffer[128] = {};
  EXPECT_EQ(twirlix_get_property(tw_, name, buffer, sizeof buffer, nullptr), TWIRLIX_OK)
      << name << ": " << twirlix_last_error();
  return buffer;
}

void CApiTest::quick_effects() {
  for (const char* name : {"WdminCreate", "DobwdCreate", "WdminClose", "DobwdClose"})
    ASSERT_EQ(twirlix_set_property(tw_, name, "8"), TWIRLIX_OK) << twirlix_last_error();
}

int FrameLog::count(int effect) const {
  int n = 0;
  for (const twirlix_frame& frame : frames) n += frame.effect == effect ? 1 : 0;
  return n;
}

int FrameLog::drawn(int effect) const {
  int n = 0;
  for (const twirlix_frame& frame : frames) n += frame.effect == effect && frame.drawn ? 1 : 0;
  return n;
}

void TWIRLIX_CALL log_frame(const twirlix_frame* frame, void* log) {
  // Stores a copy, so the log does not depend on the frame outliving the call.
  static_cast<FrameLog*>(log)->frames.push_back(*frame);
}

}  // namespace capi_test
