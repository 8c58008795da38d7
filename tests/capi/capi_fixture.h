// What the C interface's tests stand on: a private temporary directory as TMPDIR, a headless
// 320 x 240 screen chosen through the interface, a clock that records pauses, a recorder of the
// message boxes that reach the host (none should, unless asked), and a 64 x 48 form at (100, 80)
// with an asymmetric picture, a TTwirlix on it. The forms made are freed at the end.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capi/twirlix.h"
#include "host/dialogs/message_dlg_recorder.h"
#include "platform/layer.h"
#include "tests/support/temp_dir_scope.h"

namespace capi_test {

class CApiTest : public ::testing::Test {
 protected:
  static constexpr int kFormLeft = 100;
  static constexpr int kFormTop = 80;
  static constexpr int kFormWidth = 64;
  static constexpr int kFormHeight = 48;

  CApiTest();
  ~CApiTest() override;

  std::string get(const char* name);  // fails the test unless the value is read
  // Small steps, so that each effect draws a few frames.
  void quick_effects();

  test_support::TempDirScope temp_;
  platform::RecordingClock clock_;
  platform::SleepClockScope clock_scope_{clock_};
  host::MessageDlgRecorder shown_;
  twirlix_form* form_ = nullptr;
  twirlix_component* tw_ = nullptr;
};

// Counts the frames a listener is told of.
struct FrameLog {
  std::vector<twirlix_frame> frames;
  int count(int effect) const;
  int drawn(int effect) const;
};
void TWIRLIX_CALL log_frame(const twirlix_frame* frame, void* log);

}  // namespace capi_test
