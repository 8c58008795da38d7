// Sleep and the clock behind it: the real one by default, a test's or tool's clock in a scope.
#include <chrono>
#include <thread>
#include <utility>

#include "platform/display.h"
#include "platform/layer.h"
#include "platform/layer/runtime/trace_record.h"
#include "platform/win32.h"

namespace platform {
namespace {

class RealClock : public SleepClock {
 public:
  void sleep(DWORD milliseconds) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
};

SleepClock*& installed_clock() {
  static RealClock real;
  static SleepClock* clock = &real;
  return clock;
}

}  // namespace

SleepClockScope::SleepClockScope(SleepClock& clock)
    : previous_(std::exchange(installed_clock(), &clock)) {}

SleepClockScope::~SleepClockScope() {
  installed_clock() = previous_;
}

void Sleep(DWORD milliseconds) {
  layer::record_call("Sleep", {milliseconds}, 0);
  if (Display* display = installed_display_or_null()) display->before_pause();
  installed_clock()->sleep(milliseconds);
}

}  // namespace platform
