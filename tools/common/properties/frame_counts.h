// How many frames the effects try and draw for a form and its width properties, worked out with
// the effects' own schedule arithmetic (effect/frame_sizes.h) without playing them, and why an
// effect draws none. The opening tries widths WdminCreate, + DobwdCreate, ... while a frame is
// narrower than the form's shorter side and its diagonal shorter than it, and draws every one; the
// closing tries widths from the frame whose diagonal is the shorter side down by DobwdClose while
// they stay above WdminClose, and skips a frame of fewer than two rows (its read-back gives no
// scan line).
#pragma once

#include <cstdint>
#include <string>

class TTwirlix;

namespace tools::common {

struct FormSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
};

struct FrameCount {
  int tried = 0;
  int drawn = 0;
};

FrameCount opening_frames(FormSize form, std::uint16_t wdmin_create, std::int32_t dobwd_create);
FrameCount closing_frames(FormSize form, std::uint16_t wdmin_close, std::int32_t dobwd_close);

// The turn per drawn frame that makes `frames` frames turn `turns` whole turns: the first stands
// at angle 0 and the last at 2π·turns, upright again. `frames` is at least 2.
double turn_per_frame(double turns, int frames);

// The frames of the component's effects for its form as it stands.
FrameCount opening_frames(const TTwirlix& twirlix);
FrameCount closing_frames(const TTwirlix& twirlix);

// Why the opening (or the closing) of the component's form draws no frame, in a phrase naming the
// option to change; "" when it draws one.
std::string why_no_opening_frame(const TTwirlix& twirlix);
std::string why_no_closing_frame(const TTwirlix& twirlix);

}  // namespace tools::common
