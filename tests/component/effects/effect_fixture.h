// A headless screen with a desktop picture, a form on it, a private directory for the stored
// picture, a recording clock, and what the trace says about the frames an effect drew.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "component/TTwirlix.h"
#include "host/objects/TForm.h"
#include "platform/display.h"
#include "platform/layer.h"
#include "tests/support/temp_dir_scope.h"

namespace effects_test {

platform::Surface pattern(int width, int height, int seed);
platform::Surface solid(int width, int height, platform::Color color);

using PrivateTempDir = test_support::TempDirScope;

// One frame as the trace shows it: the stretch target's size, the source's size, and whether the
// composed frame reached the screen.
struct TracedFrame {
  std::int64_t w = 0;
  std::int64_t q = 0;
  std::int64_t source_width = 0;
  std::int64_t source_height = 0;
  bool drawn = false;
};
std::vector<TracedFrame> traced_frames(const std::vector<platform::TraceEntry>& trace);

class EffectTest : public ::testing::Test {
 protected:
  static constexpr int kScreenWidth = 640;
  static constexpr int kScreenHeight = 480;

  EffectTest();

  // Places the form, shows it with `picture` and stores it through a first component's close.
  void store_pair(int left, int top, const platform::Surface& picture);
  TTwirlix& twirlix();
  std::vector<TracedFrame> run_traced(void (TTwirlix::*method)());
  platform::Surface screen() const { return platform::current_display().snapshot(); }

  PrivateTempDir temp_;
  platform::Surface desktop_;
  platform::DisplayScope display_;
  platform::RecordingClock clock_;
  platform::SleepClockScope clock_scope_{clock_};
  host::TForm form_{nullptr};
  TTwirlix* twirlix_ = nullptr;
};

}  // namespace effects_test
