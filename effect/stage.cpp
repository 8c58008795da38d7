#include "effect/stage.h"

#include "effect/dib_rows.h"

#include <utility>

namespace effect {

EffectStage::EffectStage(const Area& area)
    : left_(area.left), top_(area.top), width_(area.width), height_(area.height) {}

EffectStage::EffectStage(std::int32_t left, std::int32_t top, std::int32_t width,
                         std::int32_t height)
    : EffectStage(Area{left, top, width, height}) {
  screen_ = platform::GetDC(nullptr);
  source_work_ = platform::CreateCompatibleDC(screen_);

  background_ = make_section(source_work_, width_, height_);
  platform::SelectObject(source_work_, background_);
  platform::BitBlt(source_work_, 0, 0, width_, height_, screen_, left_, top_, platform::SRCCOPY);

  strip_ = make_section(source_work_, width_, 4);
  platform::SelectObject(source_work_, strip_);
  platform::BitBlt(source_work_, 0, 0, width_, 4, screen_, left_, top_ + height_ - 2,
                   platform::SRCCOPY);
}

void EffectStage::prepare_frames() {
  // The background section left the source work context when the strip took its place, so its
  // rows can be read.
  background_pixels_ = Bitmap24(width_, height_);
  read_rows(source_work_, background_, background_pixels_);
  frame_work_ = platform::CreateCompatibleDC(screen_);
  output_ = make_section(frame_work_, width_, height_);
}

FrameSetup EffectStage::frame_setup(std::int32_t source_width, std::int32_t source_height) {
  return FrameSetup{screen_,     source_work_, source_width,        source_height, strip_,
                    frame_work_, output_,      &background_pixels_, left_,         top_,
                    width_,      height_,      width_ / 2,          height_ / 2,   &frame_pixels_};
}

void EffectStage::restore_background() {
  platform::SelectObject(source_work_, background_);
  platform::BitBlt(screen_, left_, top_, width_, height_, source_work_, 0, 0, platform::SRCCOPY);
}

platform::HBITMAP EffectStage::make_source_image(std::int32_t width, std::int32_t height) {
  source_image_ = make_section(source_work_, width, height);
  return source_image_;
}

void EffectStage::release() {
  if (released_) return;
  released_ = true;
  background_pixels_ = Bitmap24();
  frame_pixels_ = FramePixels();
  platform::ReleaseDC(nullptr, std::exchange(screen_, nullptr));
  // The contexts go first: a section still selected into one cannot be deleted.
  platform::DeleteDC(std::exchange(source_work_, nullptr));
  platform::DeleteDC(std::exchange(frame_work_, nullptr));
  platform::DeleteObject(std::exchange(background_, nullptr));
  platform::DeleteObject(std::exchange(strip_, nullptr));
  platform::DeleteObject(std::exchange(source_image_, nullptr));
  platform::DeleteObject(std::exchange(output_, nullptr));
}

}  // namespace effect
