// Rotate_Close and Rotate_Closes: called as the form closes. The picture held since the opening
// shrinks back over what lay behind the form, and is then released.
#include <stdexcept>
#include <string>

#include "component/TTwirlix.h"
#include "effect/closing.h"
#include "effect/pause.h"
#include "host/objects/TForm.h"
#include "platform/display.h"
#include "platform/why_report.h"

namespace {

// How long the closing waits after hiding the form before it captures what lay behind it: the
// windows uncovered get that long to repaint, so the background is not the form's own picture.
constexpr std::uint32_t hidden_form_settle_ms = 60;

constexpr char adopted_closes_refusal[] =
    "Rotate_Closes hides the form's window itself, which on a window adopted from a toolkit "
    "leaves the toolkit believing it is shown: call Write_Rastr, then the toolkit's own hide, "
    "then Rotate_Close once the window is off the screen";

std::string place(const effect::FormRect& rect) {
  return std::to_string(rect.left) + "," + std::to_string(rect.top);
}

// A form that closes elsewhere than it opened was moved while shown, or was put elsewhere as it
// was shown, after its opening had played at its old place: what a toolkit does that moves a
// hidden window only as it maps it.
void say_if_moved(const effect::FormRect& opened, const effect::FormRect& closing) {
  if (opened.left == closing.left && opened.top == closing.top) return;
  platform::report_why(
      "the opening played at " + place(opened) + " but the form closes at " + place(closing) +
      ": if it went there as it was shown, its toolkit placed it as it mapped it, after the "
      "opening. A Qt program moves a hidden window with windowHandle()->setPosition(), which "
      "moves it at once (QWidget::move() waits for the show)");
}

}  // namespace

void TTwirlix::Rotate_Close() {
  if (!image_held()) {
    platform::report_why(
        "the closing plays nothing: no picture is held, as the opening did not play");
    EffectDone = false;
    return;
  }
  // The picture serves one closing, however it ends: also when an exception (no memory, a frame
  // listener that throws) leaves the effect, it is released.
  struct ReleaseImage {
    TTwirlix& twirlix;
    ~ReleaseImage() { twirlix.release_image(); }
  } release{*this};
  if (const std::string lost = form().AdoptedWindowLost(); !lost.empty()) {
    platform::report_why("the closing plays nothing: " + lost);
    EffectDone = true;
    return;
  }
  const effect::FormRect rect = form_rect();
  say_if_moved(opened_at_, rect);
  const effect::EffectSettings settings{FWdminClose, FDobwdClose, FDobygClose, FDobsleepClose};
  effect::play_closing(rect, settings, frame_listener_, ImageDC.get(), ImageWidth, ImageHeight);
  EffectDone = true;
}

void TTwirlix::Rotate_Closes() {
  // Hiding another program's window behind its toolkit's back leaves the toolkit sure it is
  // shown: it never maps it again, and the window cannot come back.
  if (form().ProgramTracksVisibility()) throw std::logic_error(adopted_closes_refusal);
  Write_Rastr();
  // From the hide to the first closing frame nobody should see the screen show neither.
  if (image_held()) platform::current_display().hold_screen_until_painted(form().Handle());
  platform::ShowWindow(form().Handle(), platform::sw_hide);
  effect::effect_pause(hidden_form_settle_ms);
  Rotate_Close();
}
