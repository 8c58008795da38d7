// The opening effect: the picture stored when a form of this size last closed grows from the
// centre of the form's rectangle while it turns, until its diagonal reaches the shorter side.
#include <optional>

#include "component/TTwirlix.h"
#include "effect/Bitmap24.h"
#include "effect/effect_schedule.h"
#include "effect/effect_stage.h"
#include "effect/frame_schedule.h"
#include "effect/rotate_frame.h"
#include "effect/stored_image_reader.h"

namespace {

using platform::HBITMAP;
using platform::HDC;

// The opening schedule: widths WdminCreate, + step, + 2 step, ... while the diagonal stays below
// the shorter side. A width that leaves the range a frame inside the form can have (a negative
// step shrinking past zero wraps to a huge unsigned width, and 32-bit squares can wrap) ends the
// effect too, so every schedule is bounded.
class OpeningSteps : public effect::EffectSchedule {
 public:
  OpeningSteps(const effect::ScheduleSettings& settings, std::uint16_t first_width,
               const effect::FrameListener& listener)
      : EffectSchedule(effect::EffectKind::Opening, settings, listener),
        m_(effect::shorter_side(settings.width, settings.height)) {
    resize(first_width);
  }

  bool more() const { return has_area() && d_ < static_cast<std::int64_t>(m_) && shape_.w < m_; }

  bool show(int) override { return true; }
  void advance(bool) override {
    report(true);
    shape_.angle = effect::turn(shape_.angle, settings_.angle_step);
    resize(shape_.w + static_cast<std::uint32_t>(settings_.width_step));
  }

 private:
  void resize(std::uint32_t w) {
    if (!has_area()) return;  // no proportions to keep: more() is false
    set_width(w);
    d_ = effect::frame_diagonal(shape_.w, shape_.q);
  }

  const std::uint32_t m_;
  std::int32_t d_ = 0;
};

}  // namespace

void TTwirlix::Rotate_Create() {
  // A picture still held from an earlier showing is released, not forgotten.
  release_image();
  const std::int32_t W = GetFormWidth();
  const std::int32_t H = GetFormHeight();
  ImageWidth = static_cast<std::uint16_t>(W);
  ImageHeight = static_cast<std::uint16_t>(H);

  std::optional<effect::StoredImageReader> stored =
      effect::StoredImageReader::open(TempDir, FFileNamerastr, FFileNamesize, W, H);
  if (!stored) {
    EffectDone = false;
    return;
  }

  effect::EffectStage stage(GetFormLeft(), GetFormTop(), W, H);
  const HDC source_work = stage.source_work();

  const HBITMAP decoded = effect::make_section(source_work, W, H);
  {
    effect::Bitmap24 pixels(W, H);
    stored->decode(pixels);
    effect::write_rows(source_work, decoded, pixels);
  }
  platform::SelectObject(source_work, decoded);

  ImageDC = platform::CreateCompatibleDC(stage.screen());
  ImageBitmap = effect::make_section(ImageDC, W, H);
  platform::SelectObject(ImageDC, ImageBitmap);
  platform::BitBlt(ImageDC, 0, 0, W, H, source_work, 0, 0, platform::SRCCOPY);
  if (ImageBitmap == nullptr) release_image();  // a context without its picture holds nothing

  stage.prepare_frames();
  const effect::FrameSetup setup = stage.frame_setup(W, H);
  OpeningSteps steps({W, H, FDobwdCreate, FDobygCreate, FDobsleepCreate}, FWdminCreate,
                     frame_listener_);
  while (steps.more()) effect::Rotate_Frame(setup, steps.shape(), steps);

  EffectDone = true;
  stage.release({decoded});
  stored->close();
}
