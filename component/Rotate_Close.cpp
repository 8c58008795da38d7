// Rotate_Close and Rotate_Closes: called as the form closes. The picture held since the opening
// shrinks back over what lay behind the form, and is then released.
#include "component/TTwirlix.h"
#include "effect/closing.h"
#include "effect/pause.h"
#include "host/objects/TForm.h"

namespace {

// How long the closing waits after hiding the form before it captures what lay behind it: the
// windows uncovered get that long to repaint, so the background is not the form's own picture.
constexpr std::uint32_t hidden_form_settle_ms = 60;

}  // namespace

void TTwirlix::Rotate_Close() {
  if (!image_held()) {
    EffectDone = false;
    return;
  }
  // The picture serves one closing, however it ends: also when an exception (no memory, a frame
  // listener that throws) leaves the effect, it is released.
  struct ReleaseImage {
    TTwirlix& twirlix;
    ~ReleaseImage() { twirlix.release_image(); }
  } release{*this};
  const effect::EffectSettings settings{FWdminClose, FDobwdClose, FDobygClose, FDobsleepClose};
  effect::play_closing(form_rect(), settings, frame_listener_, ImageDC.get(), ImageWidth,
                       ImageHeight);
  EffectDone = true;
}

void TTwirlix::Rotate_Closes() {
  Write_Rastr();
  platform::ShowWindow(form().Handle(), platform::sw_hide);
  effect::effect_pause(hidden_form_settle_ms);
  Rotate_Close();
}
