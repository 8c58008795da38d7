// FrameEvent: what a TTwirlix tells its frame listener about each frame its effects try, so that
// tools can take the screen after every drawn frame and list the schedule an effect really ran.
#pragma once

#include <cstdint>
#include <functional>

namespace effect {

enum class EffectKind { Opening, Closing };

struct FrameEvent {
  EffectKind effect = EffectKind::Opening;
  int index = 0;           // 0 for the first frame the effect tries
  std::uint32_t w = 0;     // frame width
  std::int32_t q = 0;      // frame height
  double angle = 0;        // the frame's turning angle, radians
  bool drawn = false;      // false: the closing effect skipped it (no scan lines read back)
  std::uint32_t pause = 0; // the pause that follows it, in milliseconds (0 when skipped)
};

// Called after the frame is on the screen (drawn) or has been skipped, before the pause.
using FrameListener = std::function<void(const FrameEvent&)>;

}  // namespace effect
