// What the component tests stand on: a headless screen, a form of a chosen size on it, a
// private temporary directory named by TMPDIR, a clock that records pauses instead of sleeping,
// and a recorder of the message boxes shown.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "component/TTwirlix.h"
#include "host/TForm.h"
#include "host/message_dlg_recorder.h"
#include "platform/display.h"
#include "platform/layer.h"

namespace component_test {

// TMPDIR holds `value` (or is unset for nullopt) for the scope's life, then what it held before.
class TmpDirEnv {
 public:
  explicit TmpDirEnv(const std::optional<std::string>& value);
  ~TmpDirEnv();
  TmpDirEnv(const TmpDirEnv&) = delete;
  TmpDirEnv& operator=(const TmpDirEnv&) = delete;

 private:
  std::optional<std::string> previous_;
};

// A fresh directory, named by TMPDIR while it lives.
class PrivateTempDir {
 public:
  PrivateTempDir();
  ~PrivateTempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::optional<TmpDirEnv> env_;
};

std::string utf8(const char8_t* text);

class ComponentTest : public ::testing::Test {
 protected:
  explicit ComponentTest(int form_width = 1000, int form_height = 600);

  PrivateTempDir temp_;
  platform::DisplayScope display_{platform::make_headless_display(1024, 768)};
  platform::RecordingClock clock_;
  platform::SleepClockScope clock_scope_{clock_};
  host::MessageDlgRecorder messages_;
  host::TForm form_{nullptr};
};

}  // namespace component_test
