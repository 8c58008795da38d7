#include "effect/stage.h"

#include "effect/section_transfer.h"
#include "platform/kept_memory.h"

#include <utility>

namespace effect {

EffectStage::EffectStage(const Area& area)
    : left_(area.left), top_(area.top), width_(area.width), height_(area.height) {}

EffectStage::EffectStage(std::int32_t left, std::int32_t top, std::int32_t width,
                         std::int32_t height)
    : EffectStage(Area{left, top, width, height}) {
  // A null window gives the whole screen, so left_ and top_ are screen coordinates.
  screen_.reset(platform::GetDC(nullptr));
  source_work_.reset(platform::CreateCompatibleDC(screen()));

  background_.reset(make_section(source_work(), width_, height_));
  platform::SelectObject(source_work(), background_.get());
  platform::BitBlt(source_work(), 0, 0, width_, height_, screen(), left_, top_, platform::srccopy);

  strip_.reset(make_section(source_work(), width_, strip_rows));
  platform::SelectObject(source_work(), strip_.get());
  // With top 100 and height 200, this copies screen rows 298 to 301.
  platform::BitBlt(source_work(), 0, 0, width_, strip_rows, screen(), left_,
                   top_ + height_ - strip_rows_above_bottom, platform::srccopy);
}

void EffectStage::prepare_frames() {
  // The background section left the source work context when the strip took its place, so its
  // rows can be read.
  background_pixels_ = platform::kept_surface(width_, height_);
  read_whole_rows_over(source_work(), background_.get(), background_pixels_);
  // The output and frame pixels start in kept memory of the area's size, not cleared: the first
  // composition writes every output byte, and each frame clears what its read leaves of the
  // frame pixels. An opening's frames grow to that size, so their memory never moves.
  frame_pixels_.output = platform::kept_surface(width_, height_);
  frame_pixels_.frame = platform::kept_surface(width_, height_);
  frame_work_.reset(platform::CreateCompatibleDC(screen()));
  output_.reset(make_section(frame_work_.get(), width_, height_));
}

// The centre is relative to the output section, and halves are cut: width 301 gives 150.
FrameSetup EffectStage::frame_setup(std::int32_t source_width, std::int32_t source_height) {
  return FrameSetup{screen(),      source_work(),
                    source_width,  source_height,
                    strip_.get(),  frame_work_.get(),
                    output_.get(), &background_pixels_,
                    left_,         top_,
                    width_,        height_,
                    width_ / 2,    height_ / 2,
                    &frame_pixels_};
}

// This displaces the source image from the source work context; another frame would need it
// selected again.
void EffectStage::restore_background() {
  platform::SelectObject(source_work(), background_.get());
  platform::BitBlt(screen(), left_, top_, width_, height_, source_work(), 0, 0, platform::srccopy);
}

// A second call deletes the earlier section, which must not be selected by then.
platform::HBITMAP EffectStage::make_source_image(std::int32_t width, std::int32_t height) {
  source_image_.reset(make_section(source_work(), width, height));
  return source_image_.get();
}

void EffectStage::release() {
  platform::give_kept_surface(background_pixels_);
  platform::give_kept_surface(frame_pixels_.output);
  platform::give_kept_surface(frame_pixels_.frame);
  frame_pixels_ = FramePixels();
  screen_.reset();
  // The contexts go first: a section still selected into one cannot be deleted.
  source_work_.reset();
  frame_work_.reset();
  background_.reset();
  strip_.reset();
  source_image_.reset();
  output_.reset();
}

}  // namespace effect
