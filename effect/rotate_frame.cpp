#include "effect/rotate_frame.h"

#include "effect/compose/compose_frame.h"

namespace effect {
namespace {

using platform::HBITMAP;
using platform::HGDIOBJ;

int as_int(std::uint32_t w) {
  return static_cast<int>(w);
}

// Scales the source image into a new frame section selected in the frame work context. Gives the
// section (null when it cannot be made).
HBITMAP stretch_source(const FrameSetup& setup, const FrameShape& shape) {
  const HBITMAP frame = make_section(setup.frame_work, as_int(shape.w), shape.q);
  platform::SelectObject(setup.frame_work, frame);
  platform::StretchBlt(setup.frame_work, 0, 0, as_int(shape.w), shape.q, setup.source_work, 0, 0,
                       setup.source_width, setup.source_height, platform::SRCCOPY);
  return frame;
}

void show_composed(const FrameSetup& setup, const Bitmap24& output_pixels, HGDIOBJ out_of_output) {
  // The output section must leave the frame work context before its rows can be written. It goes
  // out by putting back what took its place there: the frame section, or the context's own bitmap
  // when no frame section could be made, so that even an empty frame reaches the screen.
  platform::SelectObject(setup.frame_work, out_of_output);
  write_rows(setup.frame_work, setup.output, output_pixels);
  platform::SelectObject(setup.frame_work, setup.output);
  platform::BitBlt(setup.screen, setup.left, setup.top, setup.width, setup.height, setup.frame_work,
                   0, 0, platform::SRCCOPY);
  platform::SelectObject(setup.source_work, setup.strip);
  platform::BitBlt(setup.screen, setup.left, setup.top + setup.height - 2, setup.width, 4,
                   setup.source_work, 0, 0, platform::SRCCOPY);
}

}  // namespace

int Rotate_Frame(const FrameSetup& setup, const FrameShape& shape, FrameSteps& steps) {
  const int source_saved = platform::SaveDC(setup.source_work);
  const int frame_saved = platform::SaveDC(setup.frame_work);

  const HBITMAP frame = stretch_source(setup, shape);
  const HGDIOBJ out_of_output = platform::SelectObject(setup.frame_work, setup.output);
  const bool has_pixels = frame != nullptr;
  int scan_lines = 0;
  bool shown = false;
  {
    Bitmap24 output_pixels(setup.width, setup.height);
    Bitmap24 frame_pixels(has_pixels ? as_int(shape.w) : 0, has_pixels ? shape.q : 0);
    if (has_pixels) scan_lines = read_rows(setup.frame_work, frame, frame_pixels);
    shown = steps.show(scan_lines);
    if (shown) {
      compose_frame_into(output_pixels, *setup.background, frame_pixels, has_pixels ? shape.w : 0,
                         has_pixels ? shape.q : 0, shape.angle, setup.cx, setup.cy);
      show_composed(setup, output_pixels, out_of_output);
    }
  }
  if (frame != nullptr) platform::DeleteObject(frame);

  steps.advance(shown);
  platform::RestoreDC(setup.source_work, source_saved);
  platform::RestoreDC(setup.frame_work, frame_saved);
  if (shown) steps.pause(shown);
  return scan_lines;
}

}  // namespace effect
