/*
 * Supplies the effect tests with pictures, a component and a reading of its drawing calls. A test
 * first stores a form's picture through a short-lived component, then runs a method of its own
 * component between the start and stop of a trace, which is reduced to one record per StretchBlt.
 */
#include "tests/component/effects/effect_fixture.h"

#include <stdlib.h>

namespace effects_test {

// Each channel wraps modulo 256: with seed 1, x = 40 gives 281, stored as 25.
platform::Surface pattern(int width, int height, int seed) {
  platform::Surface s(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      s.set_pixel(x, y,
                  platform::Color{static_cast<std::uint8_t>(x * 7 + seed),
                                  static_cast<std::uint8_t>(y * 5 + 3 * seed),
                                  static_cast<std::uint8_t>((x ^ y) + 11 * seed)});
  return s;
}

platform::Surface solid(int width, int height, platform::Color color) {
  platform::Surface s(width, height);
  s.fill(color);
  return s;
}

std::vector<TracedFrame> traced_frames(const std::vector<platform::TraceEntry>& trace) {
  std::vector<TracedFrame> frames;
  std::int64_t screen = -1;
  bool in_frame = false;
  for (const platform::TraceEntry& e : trace) {
    if (e.call == "GetDC") screen = e.result;
    if (e.call == "StretchBlt") {
      frames.push_back(TracedFrame{e.args[3], e.args[4], e.args[8], e.args[9], false});
      in_frame = true;
    }
    // A frame ends when its work contexts are restored; a drawn one has reached the screen
    // before that, first as one block of the form's whole area.
    if (e.call == "RestoreDC") in_frame = false;
    if (e.call == "BitBlt" && in_frame && e.args[0] == screen) frames.back().drawn = true;
  }
  return frames;
}

// The display is built from desktop_, so desktop_ must stay declared before display_; members are
// initialised in declaration order.
EffectTest::EffectTest()
    : desktop_(pattern(kScreenWidth, kScreenHeight, 1)),
      display_(platform::make_headless_display(desktop_)) {}

void EffectTest::store_pair(int left, int top, const platform::Surface& picture) {
  form_.SetBounds(left, top, picture.width(), picture.height());
  form_.SetPicture(picture);
  form_.Show();
  TTwirlix first(&form_);
  first.Rotate_Closes();
}

TTwirlix& EffectTest::twirlix() {
  if (twirlix_ == nullptr) twirlix_ = &host::make_owned<TTwirlix>(form_);
  return *twirlix_;
}

std::vector<TracedFrame> EffectTest::run_traced(void (TTwirlix::*method)()) {
  // Fetched before the trace starts, so that calls made while constructing the component are not
  // recorded.
  TTwirlix& t = twirlix();
  platform::start_trace();
  (t.*method)();
  return traced_frames(platform::stop_trace());
}

}  // namespace effects_test
