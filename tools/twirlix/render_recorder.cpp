/*
 * Turns the events of a render into an animation, single frame pictures and counts per showing and
 * effect; either output may be null. A frame's delay is known only from what follows it, so the
 * latest drawn frame waits in pending_ until the next drawn frame, pause or end of effect flushes
 * it. Still pictures between the effects are added for the second showing alone.
 */
#include "tools/twirlix/render_recorder.h"

#include <cstdio>

namespace twirlix_tool {

// The average is over drawn and skipped frames together: 0.5 s for 20 drawn and 5 skipped gives
// 20.000 ms. With no frame at all the time is left out, which also avoids dividing by zero.
std::string summary_line(const EffectSummary& summary) {
  const int tried = summary.drawn + summary.skipped;
  char line[200];
  std::snprintf(line, sizeof line, "%s%s: %d frame%s drawn, %d skipped",
                summary.showing == 1 ? "first showing, " : "",
                summary.kind == effect::EffectKind::Opening ? "opening" : "closing", summary.drawn,
                summary.drawn == 1 ? "" : "s", summary.skipped);
  std::string text = line;
  if (tried > 0) {
    std::snprintf(line, sizeof line, ", %.3f ms per frame", 1000.0 * summary.seconds / tried);
    text += line;
  }
  return text;
}

RenderRecorder::RenderRecorder(platform::Display& display, Animation* gif, FrameDirectory* frames,
                               Progress& progress)
    : display_(display), gif_(gif), frames_(frames), progress_(progress) {
  // summary() computes its index from this order: opening then closing of showing 1, then the same
  // of showing 2. Showing 2's closing is thus (2 - 1) * 2 + 1 = 3.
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
  return summaries_.at(first + (kind == effect::EffectKind::Closing ? 1 : 0));
}

void RenderRecorder::add_to_gif(platform::Surface screen, int delay) {
  if (gif_ != nullptr) gif_->add_frame(screen, delay);
}

void RenderRecorder::flush_pending(int delay) {
  if (!pending_) return;
  add_to_gif(std::move(*pending_), delay);
  // Moving the picture out leaves the optional engaged, so without the reset the next flush would
  // add a moved-from surface.
  pending_.reset();
}

void RenderRecorder::before_showing(int showing) {
  if (showing == 2) add_to_gif(display_.snapshot(), kLeadInDelay);
}

void RenderRecorder::frame(int showing, const effect::FrameEvent& event) {
  EffectSummary& counts = summary(showing, event.effect);
  if (!event.drawn) {
    ++counts.skipped;
    return;
  }
  ++counts.drawn;
  // The earlier frame must go out before this one replaces it in pending_.
  flush_pending(kMinGifDelay);
  platform::Surface screen = display_.snapshot();
  if (frames_ != nullptr) frames_->write_frame(event.effect, screen);
  // The move comes last because write_frame still needs the picture.
  if (gif_ != nullptr) pending_ = std::move(screen);
  progress_.update("rendering, " + std::to_string(++frames_seen_) + " frames so far");
}

void RenderRecorder::pause(int showing, platform::DWORD milliseconds) {
  const int delay = gif_delay(milliseconds);
  if (pending_) {
    flush_pending(delay);
  } else if (showing == 2) {
    add_to_gif(display_.snapshot(), delay);  // Rotate_Closes' wait, the form hidden
  }
}

void RenderRecorder::shown(int showing, double seconds) {
  summary(showing, effect::EffectKind::Opening).seconds = seconds;
  flush_pending(kMinGifDelay);
  if (showing == 2) add_to_gif(display_.snapshot(), kShownDelay);
}

void RenderRecorder::closed(int showing, double seconds) {
  summary(showing, effect::EffectKind::Closing).seconds = seconds;
  flush_pending(kMinGifDelay);
  if (showing != 2) return;
  const platform::Surface screen = display_.snapshot();
  if (frames_ != nullptr) frames_->write_closed(screen);
  add_to_gif(screen, kClosedDelay);
}

std::vector<EffectSummary> RenderRecorder::summaries() const {
  std::vector<EffectSummary> shown;
  for (const EffectSummary& s : summaries_) {
    // The second showing is listed even with no frames, the first only when it had some.
    if (s.showing == 2 || s.drawn + s.skipped > 0) shown.push_back(s);
  }
  return shown;
}

}  // namespace twirlix_tool
