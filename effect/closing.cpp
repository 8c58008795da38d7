#include "effect/closing.h"

#include "effect/effect_schedule.h"
#include "effect/form_edges.h"
#include "effect/frame_sizes.h"
#include "effect/rotate_frame.h"
#include "effect/section_transfer.h"
#include "effect/stage.h"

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

namespace effect {

void play_closing(const FormRect& form, const EffectSettings& settings,
                  const FrameListener& listener, platform::HDC image_dc, std::uint16_t image_width,
                  std::uint16_t image_height) {
  const std::int32_t W = form.width;
  const std::int32_t H = form.height;
  if (!edges_fit_or_report(form, "the closing")) return;
  EffectStage stage(form.left, form.top, W, H);

  const HBITMAP image_copy = stage.make_source_image(image_width, image_height);
  platform::SelectObject(stage.source_work(), image_copy);
  platform::BitBlt(stage.source_work(), 0, 0, image_width, image_height, image_dc, 0, 0,
                   platform::srccopy);

  stage.prepare_frames();
  const FrameSetup setup = stage.frame_setup(image_width, image_height);
  ClosingSteps steps({W, H, settings.width_step, settings.angle_step, settings.pause},
                     settings.edge_width, listener);
  while (steps.more()) Rotate_Frame(setup, steps.shape(), steps);

  stage.restore_background();
  stage.release();
}

}  // namespace effect
