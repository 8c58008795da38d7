// EffectStage: the working objects that both effects set up around their frames. It takes the
// screen and what the screen shows under the form's rectangle (the background) and under its
// bottom edge (the strip) before the first frame, and once the effect has put its source image in
// the source work context, the background pixels and the frame work context with its output
// section. The effect releases it explicitly at its end, in the order the screen services need:
// the screen, the work contexts, then the sections they held.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "effect/Bitmap24.h"
#include "effect/rotate_frame.h"
#include "platform/win32.h"

namespace effect {

class EffectStage {
 public:
  EffectStage(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);
  EffectStage(const EffectStage&) = delete;
  EffectStage& operator=(const EffectStage&) = delete;

  platform::HDC screen() const { return screen_; }
  platform::HDC source_work() const { return source_work_; }

  // Reads the background pixels and makes the frame work context and its output section.
  void prepare_frames();
  FrameSetup frame_setup(std::int32_t source_width, std::int32_t source_height) const;

  // Paints the background captured at the start back over the form's rectangle.
  void restore_background();

  // Frees the background pixels and releases everything the stage made, with the effect's own
  // sections in the source work context; none of it may be used afterwards.
  void release(std::initializer_list<platform::HBITMAP> effect_sections);

 private:
  const std::int32_t left_, top_, width_, height_;
  platform::HDC screen_ = nullptr;
  platform::HDC source_work_ = nullptr;
  platform::HBITMAP background_ = nullptr;
  platform::HBITMAP strip_ = nullptr;
  platform::HDC frame_work_ = nullptr;
  platform::HBITMAP output_ = nullptr;
  Bitmap24 background_pixels_;
};

}  // namespace effect
