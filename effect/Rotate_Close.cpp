// The closing effect: the picture held since the opening shrinks about the centre of the form's
// rectangle while it turns back, until its width is down to WdminClose; then the rectangle shows
// again what lay behind the form.
#include "component/TTwirlix.h"
#include "effect/Bitmap24.h"
#include "effect/effect_pause.h"
#include "effect/effect_schedule.h"
#include "effect/effect_stage.h"
#include "effect/frame_schedule.h"
#include "effect/rotate_frame.h"
#include "host/TForm.h"

namespace {

using platform::HBITMAP;

// The closing schedule: from a frame of the form's proportions whose diagonal is the shorter side,
// the width goes down by the step while it stays above the last width. A frame whose pixels read
// back as no rows is skipped: not drawn, not paused after, the angle kept. A negative step would
// grow the frame for ever; the effect ends once the frame is wider than the form.
class ClosingSteps : public effect::EffectSchedule {
 public:
  ClosingSteps(const effect::ScheduleSettings& settings, std::uint16_t last_width,
               const effect::FrameListener& listener)
      : EffectSchedule(effect::EffectKind::Closing, settings, listener), last_width_(last_width) {
    if (has_area()) set_width(effect::closing_start_width(settings.width, settings.height));
  }

  bool more() const {
    return has_area() && last_width_ < shape_.w &&
           shape_.w <= static_cast<std::uint32_t>(settings_.width);
  }

  bool show(int scan_lines) override { return scan_lines != 0; }
  void advance(bool shown) override {
    report(shown);
    if (shown) shape_.angle = effect::turn(shape_.angle, -settings_.angle_step);
    set_width(shape_.w - static_cast<std::uint32_t>(settings_.width_step));
  }

 private:
  const std::uint32_t last_width_;
};

}  // namespace

void TTwirlix::Rotate_Close() {
  if (ImageDC == nullptr || ImageBitmap == nullptr) {
    EffectDone = false;
    return;
  }
  const std::int32_t W = GetFormWidth();
  const std::int32_t H = GetFormHeight();
  effect::EffectStage stage(GetFormLeft(), GetFormTop(), W, H);

  const HBITMAP image_copy = effect::make_section(stage.source_work(), ImageWidth, ImageHeight);
  platform::SelectObject(stage.source_work(), image_copy);
  platform::BitBlt(stage.source_work(), 0, 0, ImageWidth, ImageHeight, ImageDC, 0, 0,
                   platform::SRCCOPY);

  stage.prepare_frames();
  const effect::FrameSetup setup = stage.frame_setup(ImageWidth, ImageHeight);
  ClosingSteps steps({W, H, FDobwdClose, FDobygClose, FDobsleepClose}, FWdminClose,
                     frame_listener_);
  while (steps.more()) effect::Rotate_Frame(setup, steps.shape(), steps);

  EffectDone = true;
  stage.restore_background();
  stage.release({image_copy});
  release_image();
}

void TTwirlix::Rotate_Closes() {
  Write_Rastr();
  platform::ShowWindow(form().Handle(), platform::SW_HIDE);
  effect::effect_pause(60);
  Rotate_Close();
}
