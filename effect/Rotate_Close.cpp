// The closing effect: the picture held since the opening shrinks about the centre of the form's
// rectangle while it turns back, until its width is down to WdminClose; then the rectangle shows
// again what lay behind the form.
#include "component/TTwirlix.h"
#include "effect/Bitmap24.h"
#include "effect/effect_pause.h"
#include "effect/effect_stage.h"
#include "effect/frame_schedule.h"
#include "effect/rotate_frame.h"
#include "host/TForm.h"

namespace {

using effect::FrameEvent;
using effect::FrameShape;
using platform::HBITMAP;

// The closing schedule: from a frame of the form's proportions whose diagonal is the shorter side,
// the width goes down by the step while it stays above the last width. A frame whose pixels read
// back as no rows is skipped: not drawn, not paused after, the angle kept. A negative step would
// grow the frame for ever; the effect ends once the frame is wider than the form.
class ClosingSteps : public effect::FrameSteps {
 public:
  ClosingSteps(std::int32_t width, std::int32_t height, std::uint16_t last_width,
               std::int32_t width_step, double angle_step, std::uint32_t pause,
               const effect::FrameListener& listener)
      : width_(width),
        height_(height),
        last_width_(last_width),
        width_step_(width_step),
        angle_step_(angle_step),
        pause_(pause),
        listener_(listener) {
    if (width_ <= 0 || height_ <= 0) return;  // no area: no frame
    shape_.w = effect::closing_start_width(width, height);
    shape_.q = effect::frame_height(width, height, shape_.w);
  }

  bool more() const {
    return width_ > 0 && height_ > 0 && last_width_ < shape_.w &&
           shape_.w <= static_cast<std::uint32_t>(width_);
  }
  const FrameShape& shape() const { return shape_; }

  bool show(int scan_lines) override { return scan_lines != 0; }
  void advance(bool shown) override {
    if (listener_)
      listener_(FrameEvent{effect::EffectKind::Closing, index_, shape_.w, shape_.q, shape_.angle,
                           shown, shown ? pause_ : 0});
    ++index_;
    if (shown) shape_.angle = effect::turn(shape_.angle, -angle_step_);
    shape_.w -= static_cast<std::uint32_t>(width_step_);
    shape_.q = effect::frame_height(width_, height_, shape_.w);
  }
  void pause(bool) override { effect::effect_pause(pause_); }

 private:
  const std::int32_t width_;
  const std::int32_t height_;
  const std::uint32_t last_width_;
  const std::int32_t width_step_;
  const double angle_step_;
  const std::uint32_t pause_;
  const effect::FrameListener& listener_;
  FrameShape shape_;
  int index_ = 0;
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
  ClosingSteps steps(W, H, FWdminClose, FDobwdClose, FDobygClose, FDobsleepClose, frame_listener_);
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
