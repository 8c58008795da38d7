// EffectStage: the working objects that both effects set up around their frames. It takes the
// screen and what the screen shows under the form's rectangle (the background) and under its
// bottom edge (the strip) before the first frame, and once the effect has put its source image in
// the source work context, the background pixels and the frame work context with its output
// section. The effect releases it explicitly at its end, in the order the screen services need:
// the screen, the work contexts, then the sections they held. When an exception (no memory, a
// frame listener that throws) leaves the effect first, the destructor releases the same way
// whatever had been made, so no handle outlives the call.
#pragma once

#include <cstdint>

#include "effect/Bitmap24.h"
#include "effect/handle_guard.h"
#include "effect/rotate_frame.h"
#include "platform/win32.h"

namespace effect {

class EffectStage {
 public:
  EffectStage(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);
  ~EffectStage() { release(); }
  EffectStage(const EffectStage&) = delete;
  EffectStage& operator=(const EffectStage&) = delete;

  platform::HDC screen() const { return screen_.get(); }
  platform::HDC source_work() const { return source_work_.get(); }

  // Makes the effect's own section of the source image in the source work context (not selected);
  // the stage releases it with its own.
  platform::HBITMAP make_source_image(std::int32_t width, std::int32_t height);

  // Reads the background pixels and makes the frame work context and its output section.
  void prepare_frames();
  // The setup lends the stage's frame pixels to every frame.
  FrameSetup frame_setup(std::int32_t source_width, std::int32_t source_height);

  // Paints the background captured at the start back over the form's rectangle.
  void restore_background();

  // Frees the background pixels and releases everything the stage made, the source image
  // included; none of it may be used afterwards. Later calls do nothing.
  void release();

 private:
  struct Area {
    std::int32_t left, top, width, height;
  };
  // Takes nothing: once it has run the stage counts as made, so that the destructor releases what
  // the other constructor made before an exception left it.
  explicit EffectStage(const Area& area);

  // Each handle gets its one release call even when it could not be made, or was never made
  // because the effect ended before its frames.
  using Screen = HandleGuard<platform::HDC, &release_screen_dc, OnNull::pass_on>;
  using Context = HandleGuard<platform::HDC, &delete_dc, OnNull::pass_on>;
  using Section = HandleGuard<platform::HBITMAP, &delete_bitmap, OnNull::pass_on>;

  const std::int32_t left_, top_, width_, height_;
  Screen screen_;
  Context source_work_;
  Section background_;
  Section strip_;
  Section source_image_;
  Context frame_work_;
  Section output_;
  Bitmap24 background_pixels_;
  FramePixels frame_pixels_;
};

}  // namespace effect
