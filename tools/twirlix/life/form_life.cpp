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
// The first pause of a closing comes after the form was hidden, before the effect sets up its
// pictures: the hidden window's content goes there.
class ObservedClock : public platform::SleepClock {
 public:
  ObservedClock(Scene& scene, LifeObserver& observer, WorkTimer& timer, const int& showing)
      : scene_(scene), observer_(observer), timer_(timer), showing_(showing) {}
  void sleep(platform::DWORD milliseconds) override {
    timer_.outside([&] {
      scene_.forget_hidden_form_content();
      observer_.pause(showing_, milliseconds);
    });
  }

 private:
  Scene& scene_;
  LifeObserver& observer_;
  WorkTimer& timer_;
  const int& showing_;
};

StoredPairIdentity pair_identity(Scene& scene) {
  const TTwirlix& twirlix = scene.twirlix();
  return stored_pair_identity(scene.store_dir(), twirlix.FileNamerastr(), twirlix.FileNamesize());
}

// Without the pair the second showing plays nothing, and the component would not say why. A
// whole pair of another size that was stored during the showing is another process's, stored
// into the same store after this one looked: no fault of this run, which goes on with what the
// store holds, as the component does. One that was there before the showing is a picture this
// run failed to replace.
void require_stored_pair(Scene& scene, const StoredPairIdentity& before_showing) {
  const TTwirlix& twirlix = scene.twirlix();
  const StoredPairCheck check =
      check_stored_pair(scene.store_dir(), twirlix.FileNamerastr(), twirlix.FileNamesize(),
                        scene.form().Width(), scene.form().Height());
  const bool replaced = pair_identity(scene) != before_showing;
  if (check.state == StoredPairState::another_picture && !replaced)
    throw tools::common::failure(
        "the picture could not be stored in '" + scene.store_dir() + "': " +
        stored_pair_fault(scene.store_dir(), twirlix.FileNamerastr(), twirlix.FileNamesize(),
                          scene.form().Width(), scene.form().Height())
            .value_or("it holds another picture"));
  if (check.state == StoredPairState::fault)
    throw tools::common::failure("the picture could not be stored in '" + scene.store_dir() +
                                 "': " + check.fault.value_or("it is not whole"));
}

// Another program's window is hidden as its program would hide it, through the form, between
// the storing and the closing effect; Rotate_Closes leaves that to no one but the component.
void close_form(Scene& scene, TTwirlix& twirlix) {
  if (!scene.form().ProgramTracksVisibility()) return twirlix.Rotate_Closes();
  twirlix.Write_Rastr();
  scene.form().Hide();
  twirlix.Rotate_Close();
}

}  // namespace

void play_life(Scene& scene, LifeObserver& observer, LifeSpan span) {
  TTwirlix& twirlix = scene.twirlix();
  int showing = 0;
  WorkTimer timer;
  ObservedClock clock(scene, observer, timer, showing);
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
    const StoredPairIdentity before_showing = pair_identity(scene);
    scene.forget_hidden_form_content();
    timer.start();
    twirlix.Rotate_Create();
    const double opening = timer.seconds();
    scene.show_form();
    observer.shown(showing, opening);
    if (span == LifeSpan::UntilSecondOpening && showing == 2) return;
    timer.start();
    close_form(scene, twirlix);
    observer.closed(showing, timer.seconds());
    if (showing == 1) require_stored_pair(scene, before_showing);
  }
}

}  // namespace tools::twirlix
