// The closing effect: the picture held since the opening shrinks about the centre of the form's
// rectangle while it turns back, until its width is down to WdminClose; then the rectangle shows
// again what lay behind the form.
#include "component/TTwirlix.h"
#include "effect/Bitmap24.h"
#include "effect/effect_pause.h"
#include "effect/frame_schedule.h"
#include "effect/rotate_frame.h"
#include "host/TForm.h"

namespace {

using effect::FrameEvent;
using effect::FrameShape;
using platform::HBITMAP;
using platform::HDC;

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
  const std::int32_t L = GetFormLeft();
  const std::int32_t T = GetFormTop();

  const HDC screen = platform::GetDC(nullptr);
  const HDC source_work = platform::CreateCompatibleDC(screen);

  const HBITMAP background = effect::make_section(source_work, W, H);
  platform::SelectObject(source_work, background);
  platform::BitBlt(source_work, 0, 0, W, H, screen, L, T, platform::SRCCOPY);

  const HBITMAP strip = effect::make_section(source_work, W, 4);
  platform::SelectObject(source_work, strip);
  platform::BitBlt(source_work, 0, 0, W, 4, screen, L, T + H - 2, platform::SRCCOPY);

  const HBITMAP image_copy = effect::make_section(source_work, ImageWidth, ImageHeight);
  platform::SelectObject(source_work, image_copy);
  platform::BitBlt(source_work, 0, 0, ImageWidth, ImageHeight, ImageDC, 0, 0, platform::SRCCOPY);

  {
    effect::Bitmap24 background_pixels(W, H);
    effect::read_rows(source_work, background, background_pixels);

    const HDC frame_work = platform::CreateCompatibleDC(screen);
    const HBITMAP output = effect::make_section(frame_work, W, H);

    const effect::FrameSetup setup{
        screen, source_work, ImageWidth, ImageHeight, strip, frame_work, output, &background_pixels,
        L,      T,           W,          H,           W / 2, H / 2};
    ClosingSteps steps(W, H, FWdminClose, FDobwdClose, FDobygClose, FDobsleepClose,
                       frame_listener_);
    while (steps.more()) effect::Rotate_Frame(setup, steps.shape(), steps);

    EffectDone = true;
    platform::SelectObject(source_work, background);
    platform::BitBlt(screen, L, T, W, H, source_work, 0, 0, platform::SRCCOPY);
    platform::ReleaseDC(nullptr, screen);
    // The contexts go first: a section still selected into one cannot be deleted.
    platform::DeleteDC(source_work);
    platform::DeleteDC(frame_work);
    platform::DeleteDC(ImageDC);
    platform::DeleteObject(background);
    platform::DeleteObject(strip);
    platform::DeleteObject(image_copy);
    platform::DeleteObject(output);
    platform::DeleteObject(ImageBitmap);
  }
  ImageDC = nullptr;
  ImageBitmap = nullptr;
}

void TTwirlix::Rotate_Closes() {
  Write_Rastr();
  platform::ShowWindow(form().Handle(), platform::SW_HIDE);
  effect::effect_pause(60);
  Rotate_Close();
}
