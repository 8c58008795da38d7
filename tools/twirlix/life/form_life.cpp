#include "tools/twirlix/life/form_life.h"

#include <chrono>
#include <optional>
#include <string>

#include "component/TTwirlix.h"
#include "platform/layer.h"
#include "tools/common/tool_error.h"
#include "tools/twirlix/inspect/stored_pair_check.h"
#include "tools/twirlix/scene/scene.h"

namespace tools::twirlix {
namespace {

using Clock = std::chrono::steady_clock;

// Measures the component's own time: wall time in its calls, less the time spent in the observer.
class WorkTimer {
 public:
  void start() {
    outside_ = Clock::duration::zero();
    started_ = Clock::now();
  }
  double seconds() const {
    return std::chrono::duration<double>(Clock::now() - started_ - outside_).count();
  }
  template <class F>
  void outside(F&& f) {
    const Clock::time_point begin = Clock::now();
    f();
    outside_ += Clock::now() - begin;
  }

 private:
  Clock::time_point started_;
  Clock::duration outside_{};
};

// The clock behind Sleep during the life: tells the observer of the pause instead of sleeping.
class ObservedClock : public platform::SleepClock {
 public:
  ObservedClock(LifeObserver& observer, WorkTimer& timer, const int& showing)
      : observer_(observer), timer_(timer), showing_(showing) {}
  void sleep(platform::DWORD milliseconds) override {
    timer_.outside([&] { observer_.pause(showing_, milliseconds); });
  }

 private:
  LifeObserver& observer_;
  WorkTimer& timer_;
  const int& showing_;
};

// Without the pair the second showing plays nothing, and the component would not say why.
void require_stored_pair(Scene& scene) {
  const TTwirlix& twirlix = scene.twirlix();
  if (const std::optional<std::string> fault =
          stored_pair_fault(scene.store_dir(), twirlix.FileNamerastr(), twirlix.FileNamesize(),
                            scene.form().Width(), scene.form().Height()))
    throw tools::common::failure("the picture could not be stored in '" + scene.store_dir() +
                                 "': " + *fault);
}

}  // namespace

void play_life(Scene& scene, LifeObserver& observer, LifeSpan span) {
  TTwirlix& twirlix = scene.twirlix();
  int showing = 0;
  WorkTimer timer;
  ObservedClock clock(observer, timer, showing);
  const platform::SleepClockScope clock_scope(clock);
  twirlix.set_frame_listener([&](const effect::FrameEvent& event) {
    timer.outside([&] { observer.frame(showing, event); });
  });
  struct ListenerReset {
    TTwirlix& twirlix;
    ~ListenerReset() { twirlix.set_frame_listener(nullptr); }
  } reset{twirlix};

  for (showing = 1; showing <= 2; ++showing) {
    observer.before_showing(showing);
    timer.start();
    twirlix.Rotate_Create();
    const double opening = timer.seconds();
    scene.form().Show();
    observer.shown(showing, opening);
    if (span == LifeSpan::UntilSecondOpening && showing == 2) return;
    timer.start();
    twirlix.Rotate_Closes();
    observer.closed(showing, timer.seconds());
    if (showing == 1) require_stored_pair(scene);
  }
}

}  // namespace tools::twirlix
