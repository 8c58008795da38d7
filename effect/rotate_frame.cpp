#include "effect/rotate_frame.h"

#include <cstring>
#include <utility>

#include "effect/compose/frame.h"
#include "effect/handle_guard.h"
#include "effect/section_transfer.h"
#include "platform/screen_coverage.h"

namespace effect {
namespace {

using platform::HBITMAP;
using platform::HGDIOBJ;

int as_int(std::uint32_t w) {
  return static_cast<int>(w);
}

// Scales the source image into the frame section, selected in the frame work context.
void stretch_source(const FrameSetup& setup, const FrameShape& shape, HBITMAP frame) {
  platform::SelectObject(setup.frame_work, frame);
  platform::StretchBlt(setup.frame_work, 0, 0, as_int(shape.w), shape.q, setup.source_work, 0, 0,
                       setup.source_width, setup.source_height, platform::srccopy);
}

// Reads the frame section's rows into the frame pixels, made at the frame's size in the memory
// they had, and gives the count of scan lines read. Every row the read does not deliver is zero.
int read_frame_pixels(const FrameSetup& setup, HBITMAP frame, const FrameShape& shape,
                      Bitmap24& pixels) {
  pixels = Bitmap24::uncleared(as_int(shape.w), shape.q, pixels.release_storage());
  return read_rows_over(setup.frame_work, frame, pixels);
}

// `changed` is the part of the output pixels that differs from the last frame's: only it needs to
// move into the output section and on to the screen where the platform keeps track of that.
// `marks`, when the screen asks for them, say which of the block's pixels are the picture's; they
// hold for the block alone, not for the strip.
void show_composed(const FrameSetup& setup, const Bitmap24& output_pixels,
                   const compose::Box& changed, HGDIOBJ out_of_output, const Bitmap24* marks) {
  // The output section must leave the frame work context before its rows can be written. It goes
  // out by putting back what took its place there: the frame section, or the context's own bitmap
  // when no frame section could be made, so that even an empty frame reaches the screen.
  platform::SelectObject(setup.frame_work, out_of_output);
  write_changed_whole_rows(
      setup.frame_work, setup.output, output_pixels,
      platform::Rect{changed.left, changed.top, changed.width, changed.height});
  platform::SelectObject(setup.frame_work, setup.output);
  if (marks != nullptr) platform::set_screen_coverage(setup.left, setup.top, *marks);
  platform::BitBlt(setup.screen, setup.left, setup.top, setup.width, setup.height, setup.frame_work,
                   0, 0, platform::srccopy);
  if (marks != nullptr) platform::set_screen_coverage(setup.left, setup.top, Bitmap24());
  platform::SelectObject(setup.source_work, setup.strip);
  platform::BitBlt(setup.screen, setup.left, setup.top + setup.height - strip_rows_above_bottom,
                   setup.width, strip_rows, setup.source_work, 0, 0, platform::srccopy);
}

// What one frame holds beyond the run's objects: the two work contexts' saved levels and the frame
// section. The frame gives them back in its own order (the section first, then the levels); when
// an exception (no memory for the frame's pixels, a frame listener that throws) leaves it early,
// the destructor restores the levels first, which takes the section out of the frame work
// context, and then deletes it, so the frame leaves nothing behind either way.
class FrameHold {
 public:
  explicit FrameHold(const FrameSetup& setup)
      : setup_(setup),
        source_saved_(platform::SaveDC(setup.source_work)),
        frame_saved_(platform::SaveDC(setup.frame_work)) {}
  ~FrameHold() {
    restore();
    section_.reset();
  }
  FrameHold(const FrameHold&) = delete;
  FrameHold& operator=(const FrameHold&) = delete;

  HBITMAP make_section(const FrameShape& shape) {
    section_.reset(effect::make_section(setup_.frame_work, as_int(shape.w), shape.q));
    return section_.get();
  }
  void delete_section() { section_.reset(); }
  void restore() {
    if (restored_) return;
    restored_ = true;
    platform::RestoreDC(setup_.source_work, source_saved_);
    platform::RestoreDC(setup_.frame_work, frame_saved_);
  }

 private:
  const FrameSetup& setup_;
  const int source_saved_;
  const int frame_saved_;
  OwnedBitmap section_;
  bool restored_ = false;
};

}  // namespace

int Rotate_Frame(const FrameSetup& setup, const FrameShape& shape, FrameSteps& steps) {
  FrameHold hold(setup);
  const HBITMAP frame = hold.make_section(shape);
  stretch_source(setup, shape, frame);
  const HGDIOBJ out_of_output = platform::SelectObject(setup.frame_work, setup.output);
  const bool has_pixels = frame != nullptr;
  int scan_lines = 0;
  bool shown = false;
  {
    FramePixels own;
    FramePixels& pixels = setup.pixels != nullptr ? *setup.pixels : own;
    Bitmap24& output_pixels = pixels.output;
    if (output_pixels.width() != setup.width || output_pixels.height() != setup.height) {
      // Not cleared: the first composition writes every byte (FramePixels).
      output_pixels =
          Bitmap24::uncleared(setup.width, setup.height, output_pixels.release_storage());
      pixels.composed = compose::Composed{};
    }
    Bitmap24& frame_pixels = pixels.frame;
    if (has_pixels) {
      scan_lines = read_frame_pixels(setup, frame, shape, frame_pixels);
    } else {
      frame_pixels = Bitmap24(0, 0, frame_pixels.release_storage());
    }
    shown = steps.show(scan_lines);
    if (shown) {
      const compose::FrameGeometry geometry{has_pixels ? shape.w : 0, has_pixels ? shape.q : 0,
                                            shape.angle, setup.cx, setup.cy};
      const compose::Box changed = compose::recompose_frame_into(
          output_pixels, *setup.background, frame_pixels, geometry, pixels.composed);
      const Bitmap24* marks = nullptr;
      if (platform::screen_wants_coverage()) {
        compose::frame_coverage_into(pixels.coverage, setup.width, setup.height,
                                     static_cast<std::int32_t>(geometry.w), geometry.q, geometry);
        marks = &pixels.coverage.marks;
      }
      show_composed(setup, output_pixels, changed, out_of_output, marks);
    }
  }
  hold.delete_section();

  steps.advance(shown);
  hold.restore();
  if (shown) steps.pause(shown);
  return scan_lines;
}

}  // namespace effect
