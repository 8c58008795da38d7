// Rotate_Create: called as the form is about to be shown. Plays the opening from the picture
// stored for the form's size, if there is one, and keeps that picture for the closing.
#include "component/TTwirlix.h"
#include "effect/opening.h"
#include "host/objects/TForm.h"
#include "platform/why_report.h"

void TTwirlix::Rotate_Create() {
  // A picture still held from an earlier showing is released, not forgotten.
  release_image();
  const effect::FormRect rect = form_rect();
  ImageWidth = static_cast<std::uint16_t>(rect.width);
  ImageHeight = static_cast<std::uint16_t>(rect.height);
  // A window its toolkit destroyed or made anew has no rectangle to play at but a stale one.
  if (const std::string lost = form().AdoptedWindowLost(); !lost.empty()) {
    platform::report_why("the opening plays nothing: " + lost);
    EffectDone = false;
    return;
  }
  const effect::EffectSettings settings{FWdminCreate, FDobwdCreate, FDobygCreate, FDobsleepCreate};
  EffectDone =
      effect::play_opening(pair_names(), rect, settings, frame_listener_, ImageDC, ImageBitmap);
  opened_at_ = rect;
}
