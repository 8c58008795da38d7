// What the toolkit examples check of themselves with --check: that each opening that plays is
// centred on the window's visible frame as the toolkit itself reports it (within 2 pixels), and
// that the openings expected to play did. Each drawn opening frame is read back from the screen
// and compared with the screen before the opening: the area it changed is the turned picture's,
// whose centre is the frame's.
//
// Header-only, so that each example stays a project of its own over an installed Twirlix.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "component/TTwirlix.h"
#include "effect/frame_event.h"
#include "platform/x11_display.h"

namespace example {

struct Box {
  int left = 0, top = 0, width = 0, height = 0;
};

inline void say(const char* what, const Box& box) {
  std::printf("%s: %dx%d at %d,%d\n", what, box.width, box.height, box.left, box.top);
}

class OpeningCheck {
 public:
  OpeningCheck(const char* program, platform::X11Display& screen, TTwirlix& twirlix)
      : program_(program), screen_(screen), twirlix_(twirlix) {
    twirlix_.set_frame_listener([this](const effect::FrameEvent& event) {
      if (!checking_ || event.effect != effect::EffectKind::Opening || !event.drawn) return;
      platform::Surface now(screen_.width(), screen_.height());
      screen_.read(0, 0, now);
      areas_.push_back(changed_area(before_, now));
    });
  }
  ~OpeningCheck() { twirlix_.set_frame_listener(nullptr); }
  OpeningCheck(const OpeningCheck&) = delete;
  OpeningCheck& operator=(const OpeningCheck&) = delete;

  // Just before Rotate_Create: the screen the opening's frames are compared with.
  void before_opening(bool checking) {
    checking_ = checking;
    areas_.clear();
    if (!checking) return;
    before_ = platform::Surface(screen_.width(), screen_.height());
    screen_.read(0, 0, before_);
  }

  // Once the window shows at `visible`, as its toolkit says.
  void after_showing(int showing, bool should_play, const Box& visible) {
    const bool played = twirlix_.image_held();
    std::printf("showing %d: %s\n", showing, played ? "opened with the effect" : "no picture yet");
    say("  the window shows", visible);
    if (!checking_) return;
    if (should_play && !played) fail("showing " + std::to_string(showing) + " did not open");
    if (!should_play || !played) return;
    if (areas_.empty()) fail("showing " + std::to_string(showing) + "'s opening drew no frame");
    const int centre_x2 = 2 * visible.left + visible.width;
    const int centre_y2 = 2 * visible.top + visible.height;
    for (std::size_t i = 0; i < areas_.size(); ++i) {
      const Box& a = areas_[i];
      if (a.width == 0) continue;
      const int dx = 2 * a.left + a.width - centre_x2, dy = 2 * a.top + a.height - centre_y2;
      if (std::abs(dx) > 4 || std::abs(dy) > 4) {
        fail("showing " + std::to_string(showing) + ", opening frame " + std::to_string(i) +
             " is centred " + std::to_string(dx / 2) + "," + std::to_string(dy / 2) +
             " off the window's visible frame");
      }
    }
  }

  void fail(const std::string& why) {
    std::fprintf(stderr, "%s: %s\n", program_, why.c_str());
    ++failures_;
  }

  // What the program exits with: 0 when every check held.
  int result() const {
    std::printf(failures_ == 0 ? "checked: all good\n" : "checked: %d faults\n", failures_);
    return failures_ == 0 ? 0 : 1;
  }

 private:
  // The smallest box holding every pixel of `now` that differs from `before`.
  static Box changed_area(const platform::Surface& before, const platform::Surface& now) {
    int left = now.width(), top = now.height(), right = -1, bottom = -1;
    for (int y = 0; y < now.height(); ++y)
      for (int x = 0; x < now.width(); ++x) {
        if (now.pixel(x, y) == before.pixel(x, y)) continue;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    if (right < 0) return Box{};
    return Box{left, top, right - left + 1, bottom - top + 1};
  }

  const char* program_;
  platform::X11Display& screen_;
  TTwirlix& twirlix_;
  bool checking_ = false;
  platform::Surface before_;
  std::vector<Box> areas_;
  int failures_ = 0;
};

}  // namespace example
