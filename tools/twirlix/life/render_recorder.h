// RenderRecorder: what `twirlix render` keeps of a form's life. It takes the screen after every
// drawn frame (for the animation of --out and, with --frames, as a PNG), gives each frame the pause
// that followed it as its delay, and counts the frames each effect drew and skipped. It holds one
// copy of the screen, brought up to date in place (ScreenMirror), whatever the number of frames.
//
// Around the effects of the second showing the animation also holds what a user would see between
// them: the desktop before the opening, the form once it is shown, the form's rectangle during
// Rotate_Closes' wait with the window hidden, and the screen after the end.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/display.h"
#include "tools/twirlix/life/form_life.h"
#include "tools/twirlix/life/progress.h"
#include "tools/twirlix/life/screen_mirror.h"
#include "tools/twirlix/output/animation.h"
#include "tools/twirlix/output/frame_directory.h"
#include "tools/twirlix/output/gif_writer.h"

class TTwirlix;

namespace tools::twirlix {

// How long the animation holds the screens between the effects, in hundredths of a second.
constexpr int kLeadInDelay = 50;
constexpr int kShownDelay = 150;
constexpr int kClosedDelay = 150;

struct EffectSummary {
  int showing = 0;
  effect::EffectKind kind = effect::EffectKind::Opening;
  int drawn = 0;
  int skipped = 0;
  double seconds = 0;  // the component's own time for the whole call
};

// How many frames each effect tries, for the progress line; 0 where it is not known.
struct FrameTotals {
  int opening = 0;
  int closing = 0;
};

// "opening: 23 frames drawn, 0 skipped, 0.84 ms per frame"; for an effect that drew nothing,
// `why_none` after it ("opening: 0 frames drawn, 0 skipped: WdminCreate 320 is ...").
std::string summary_line(const EffectSummary& summary, const std::string& why_none = "");

// The summary lines of a life, one a line; an effect of the second showing that drew no frame
// says why, from the component's values and its form's size.
std::string summary_lines(const std::vector<EffectSummary>& summaries, const TTwirlix& twirlix);

// The totals of `twirlix`'s effects for its form as it stands.
FrameTotals frame_totals(const TTwirlix& twirlix);

class RenderRecorder : public LifeObserver {
 public:
  // `animation` (the file of --out) and `frames` may be null.
  RenderRecorder(platform::Display& display, Animation* animation, FrameDirectory* frames,
                 Progress& progress, FrameTotals totals = {});

  void before_showing(int showing) override;
  void frame(int showing, const effect::FrameEvent& event) override;
  void pause(int showing, platform::DWORD milliseconds) override;
  void shown(int showing, double seconds) override;
  void closed(int showing, double seconds) override;

  // Every effect of the second showing, and those of the first that tried a frame.
  std::vector<EffectSummary> summaries() const;

 private:
  void add_to_animation(int delay);
  void flush_pending(int delay);
  EffectSummary& summary(int showing, effect::EffectKind kind);

  Animation* animation_;
  FrameDirectory* frames_;
  Progress& progress_;
  ScreenMirror mirror_;  // the screen as the last frame taken left it
  // Whether the last drawn frame, already in the animation, still waits for the pause after it to
  // give its delay.
  bool pending_ = false;
  std::vector<EffectSummary> summaries_;
  FrameTotals totals_;
};

}  // namespace tools::twirlix
