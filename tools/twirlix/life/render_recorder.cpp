/*
 * Turns the calls a played life makes on its observer into animation frames, frame files and
 * counts, and the counts into report lines. A drawn frame enters the animation at once with delay
 * 0 and is marked pending; the next pause, drawn frame, shown or closed call gives it its real
 * delay. Counts and times gather in four summaries made at construction, one for each effect of
 * each showing.
 */
#include "tools/twirlix/life/render_recorder.h"

#include <cstdio>

#include "tools/common/command_line/counted.h"
#include "tools/common/properties/frame_counts.h"

namespace tools::twirlix {

namespace {

const char* effect_name(effect::EffectKind kind) {
  return kind == effect::EffectKind::Opening ? "opening" : "closing";
}

}  // namespace

std::string summary_line(const EffectSummary& summary, const std::string& why_none) {
  const int tried = summary.drawn + summary.skipped;
  std::string text = std::string(summary.showing == 1 ? "first showing, " : "") +
                     effect_name(summary.kind) + ": " +
                     tools::common::counted(summary.drawn, "frame") + " drawn, " +
                     std::to_string(summary.skipped) + " skipped";
  // The call's time is spread over skipped frames too: 0.02 s with 23 drawn and 2 skipped gives
  // 0.800 ms. With none tried the division would be by zero.
  if (tried > 0) {
    char line[80];
    std::snprintf(line, sizeof line, ", %.3f ms per frame", 1000.0 * summary.seconds / tried);
    text += line;
  }
  if (summary.drawn == 0 && !why_none.empty()) text += ": " + why_none;
  return text;
}

std::string summary_lines(const std::vector<EffectSummary>& summaries, const TTwirlix& twirlix) {
  std::string text;
  for (const EffectSummary& summary : summaries) {
    std::string why_none;
    if (summary.showing == 2 && summary.drawn == 0) {
      why_none = summary.kind == effect::EffectKind::Opening
                     ? tools::common::why_no_opening_frame(twirlix)
                     : tools::common::why_no_closing_frame(twirlix);
    }
    text += summary_line(summary, why_none) + "\n";
  }
  return text;
}

// Takes the tried counts, not the drawn ones, because the progress line advances on skipped frames
// as well.
FrameTotals frame_totals(const TTwirlix& twirlix) {
  return {tools::common::opening_frames(twirlix).tried,
          tools::common::closing_frames(twirlix).tried};
}

RenderRecorder::RenderRecorder(platform::Display& display, Animation* animation,
                               FrameDirectory* frames, Progress& progress, FrameTotals totals)
    : animation_(animation),
      frames_(frames),
      progress_(progress),
      mirror_(display),
      totals_(totals) {
  // summary() finds an entry by position, so this order must match its arithmetic.
  for (const int showing : {1, 2}) {
    for (const effect::EffectKind kind :
         {effect::EffectKind::Opening, effect::EffectKind::Closing}) {
      summaries_.push_back(EffectSummary{showing, kind});
    }
  }
}

EffectSummary& RenderRecorder::summary(int showing, effect::EffectKind kind) {
  // Showings are numbered 1 and 2; at() refuses any other rather than reading past the four.
  const auto first = static_cast<std::size_t>(showing - 1) * 2;
  // The second showing's closing is at 2 + 1 = 3. Showing 0 wraps to a huge unsigned index, so
  // at() throws.
  return summaries_.at(first + (kind == effect::EffectKind::Closing ? 1 : 0));
}

// The screen as it stands, for the animation alone.
void RenderRecorder::add_to_animation(int delay) {
  if (animation_ == nullptr) return;
  const std::optional<platform::Rect> changed = mirror_.update();
  animation_->add_frame(mirror_.screen(), changed, delay);
}

// Must run before another frame is added, since the delay goes to the animation's last frame.
// pending_ is set only when there is an animation, so the pointer needs no check here.
void RenderRecorder::flush_pending(int delay) {
  if (!pending_) return;
  animation_->lengthen_last(delay);
  pending_ = false;
}

void RenderRecorder::before_showing(int showing) {
  if (showing == 2) add_to_animation(kLeadInDelay);
}

void RenderRecorder::frame(int showing, const effect::FrameEvent& event) {
  EffectSummary& counts = summary(showing, event.effect);
  const bool opening = event.effect == effect::EffectKind::Opening;
  progress_.update(progress_text(std::string("rendering the ") + effect_name(event.effect), "frame",
                                 event.index + 1, opening ? totals_.opening : totals_.closing));
  // A skipped frame leaves pending_ as it is, so the last drawn frame still waits for its delay.
  if (!event.drawn) {
    ++counts.skipped;
    return;
  }
  ++counts.drawn;
  // Reached with a frame pending when no pause came between two drawn frames; the earlier one then
  // gets the minimum delay.
  flush_pending(kMinGifDelay);
  const std::optional<platform::Rect> changed = mirror_.update();
  if (frames_ != nullptr) frames_->write_frame(event.effect, mirror_.screen());
  if (animation_ != nullptr) {
    animation_->add_frame(mirror_.screen(), changed, 0);
    pending_ = true;
  }
}

void RenderRecorder::pause(int showing, platform::DWORD milliseconds) {
  const int delay = gif_delay(milliseconds);
  // The first pause after a drawn frame becomes that frame's delay. In the first showing a pause
  // with nothing pending adds no frame.
  if (pending_) {
    flush_pending(delay);
  } else if (showing == 2) {
    add_to_animation(delay);  // Rotate_Closes' wait, the form hidden
  }
}

void RenderRecorder::shown(int showing, double seconds) {
  summary(showing, effect::EffectKind::Opening).seconds = seconds;
  flush_pending(kMinGifDelay);
  if (showing == 2) add_to_animation(kShownDelay);
}

void RenderRecorder::closed(int showing, double seconds) {
  summary(showing, effect::EffectKind::Closing).seconds = seconds;
  flush_pending(kMinGifDelay);
  // The first closing leaves only its time and its last frame's delay.
  if (showing != 2) return;
  const std::optional<platform::Rect> changed = mirror_.update();
  if (frames_ != nullptr) frames_->write_closed(mirror_.screen());
  if (animation_ != nullptr) animation_->add_frame(mirror_.screen(), changed, kClosedDelay);
}

std::vector<EffectSummary> RenderRecorder::summaries() const {
  std::vector<EffectSummary> shown;
  for (const EffectSummary& s : summaries_) {
    // Effects of the second showing stay even with no frame tried, so that summary_lines() can say
    // why.
    if (s.showing == 2 || s.drawn + s.skipped > 0) shown.push_back(s);
  }
  return shown;
}

}  // namespace tools::twirlix
