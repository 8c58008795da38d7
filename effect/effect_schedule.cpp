#include "effect/effect_schedule.h"

#include "effect/frame_sizes.h"
#include "effect/pause.h"

namespace effect {

void EffectSchedule::pause(bool) {
  effect_pause(settings_.pause);
}

void EffectSchedule::set_width(std::uint32_t w) {
  shape_.w = w;
  shape_.q = frame_height(settings_.width, settings_.height, w);
}

void EffectSchedule::report(bool drawn) {
  if (listener_)
    listener_(FrameEvent{kind_, index_, shape_.w, shape_.q, shape_.angle, drawn,
                         drawn ? pause_length(settings_.pause) : 0});
  ++index_;
}

}  // namespace effect
