// EffectSchedule: what the frame steps of both effects share: the form's size, the width and
// angle steps, the pause after a drawn frame, the frame the schedule stands at, and the report of
// every frame tried to the component's frame listener. Each effect adds its own start, end test
// and step.
#pragma once

#include <cstdint>

#include "effect/frame_event.h"
#include "effect/rotate_frame.h"

namespace effect {

struct ScheduleSettings {
  std::int32_t width = 0;  // the form's, which frames keep the proportions of
  std::int32_t height = 0;
  std::int32_t width_step = 0;
  double angle_step = 0;
  std::uint32_t pause = 0;  // milliseconds, after each drawn frame
};

class EffectSchedule : public FrameSteps {
 public:
  const FrameShape& shape() const { return shape_; }
  void pause(bool) override;

 protected:
  EffectSchedule(EffectKind kind, const ScheduleSettings& settings, const FrameListener& listener)
      : settings_(settings), kind_(kind), listener_(listener) {}

  bool has_area() const { return settings_.width > 0 && settings_.height > 0; }
  // Moves to a frame of width w in the form's proportions; only for a form with an area.
  void set_width(std::uint32_t w);
  // Tells the listener of the frame just tried, before the schedule moves on.
  void report(bool drawn);

  const ScheduleSettings settings_;
  FrameShape shape_;

 private:
  const EffectKind kind_;
  const FrameListener& listener_;
  int index_ = 0;
};

}  // namespace effect
