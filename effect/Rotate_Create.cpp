// The opening effect: the picture stored when a form of this size last closed grows from the
// centre of the form's rectangle while it turns, until its diagonal reaches the shorter side.
#include <optional>

#include "component/TTwirlix.h"
#include "effect/Bitmap24.h"
#include "effect/effect_pause.h"
#include "effect/effect_stage.h"
#include "effect/frame_schedule.h"
#include "effect/rotate_frame.h"
#include "effect/stored_image_reader.h"

namespace {

using effect::FrameEvent;
using effect::FrameShape;
using platform::HBITMAP;
using platform::HDC;

// The opening schedule: widths WdminCreate, + step, + 2 step, ... while the diagonal stays below
// the shorter side. A width that leaves the range a frame inside the form can have (a negative
// step shrinking past zero wraps to a huge unsigned width, and 32-bit squares can wrap) ends the
// effect too, so every schedule is bounded.
class OpeningSteps : public effect::FrameSteps {
 public:
  OpeningSteps(std::int32_t width, std::int32_t height, std::uint16_t first_width,
               std::int32_t width_step, double angle_step, std::uint32_t pause,
               const effect::FrameListener& listener)
      : width_(width),
        height_(height),
        m_(effect::shorter_side(width, height)),
        width_step_(width_step),
        angle_step_(angle_step),
        pause_(pause),
        listener_(listener) {
    shape_.w = first_width;
    resize();
  }

  bool more() const {
    return width_ > 0 && height_ > 0 && d_ < static_cast<std::int64_t>(m_) && shape_.w < m_;
  }
  const FrameShape& shape() const { return shape_; }

  bool show(int) override { return true; }
  void advance(bool) override {
    if (listener_)
      listener_(FrameEvent{effect::EffectKind::Opening, index_, shape_.w, shape_.q, shape_.angle,
                           true, pause_});
    ++index_;
    shape_.angle = effect::turn(shape_.angle, angle_step_);
    shape_.w += static_cast<std::uint32_t>(width_step_);
    resize();
  }
  void pause(bool) override { effect::effect_pause(pause_); }

 private:
  void resize() {
    if (width_ <= 0) return;  // no proportions to keep: more() is false
    shape_.q = effect::frame_height(width_, height_, shape_.w);
    d_ = effect::frame_diagonal(shape_.w, shape_.q);
  }

  const std::int32_t width_;
  const std::int32_t height_;
  const std::uint32_t m_;
  const std::int32_t width_step_;
  const double angle_step_;
  const std::uint32_t pause_;
  const effect::FrameListener& listener_;
  FrameShape shape_;
  std::int32_t d_ = 0;
  int index_ = 0;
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
  OpeningSteps steps(W, H, FWdminCreate, FDobwdCreate, FDobygCreate, FDobsleepCreate,
                     frame_listener_);
  while (steps.more()) effect::Rotate_Frame(setup, steps.shape(), steps);

  EffectDone = true;
  stage.release({decoded});
  stored->close();
}
