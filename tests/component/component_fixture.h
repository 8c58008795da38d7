// What the component tests stand on: a headless screen, a form of a chosen size on it, a
// private temporary directory named by TMPDIR, a clock that records pauses instead of sleeping,
// and a recorder of the message boxes shown. On Windows the form is on the real desktop (it makes
// no window unless asked) and pauses are real: the tests built there show nothing and wait for
// nothing.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "component/TTwirlix.h"
#include "host/dialogs/message_dlg_recorder.h"
#include "host/objects/TForm.h"
#include "platform/display.h"
#ifndef _WIN32  // Linux layer
#include "platform/layer.h"
#endif  // Linux layer
#include "tests/support/temp_dir_scope.h"

namespace component_test {

using test_support::TmpDirEnv;
using PrivateTempDir = test_support::TempDirScope;

std::string utf8(const char8_t* text);

class ComponentTest : public ::testing::Test {
 protected:
  explicit ComponentTest(int form_width = 1000, int form_height = 600);

  PrivateTempDir temp_;
#ifndef _WIN32  // Linux layer
  platform::DisplayScope display_{platform::make_headless_display(1024, 768)};
  platform::RecordingClock clock_;
  platform::SleepClockScope clock_scope_{clock_};
#endif  // Linux layer
  host::MessageDlgRecorder messages_;
  host::TForm form_{nullptr};
};

}  // namespace component_test
