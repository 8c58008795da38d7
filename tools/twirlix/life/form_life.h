// The life of a form that a render plays, through the real component on the headless display:
// two showings, each Rotate_Create, the form shown, then Rotate_Closes as it closes. On a fresh
// store the first showing finds no stored image and its close writes the pair; the second plays
// the opening effect from it and, at its close, the closing effect.
//
// Once the first showing has closed, the store must hold the form's picture, or there would be
// nothing to play: play_life throws ToolError saying why the picture could not be stored.
//
// Pauses are recorded, not slept: a render takes as long as the drawing does. The observer hears
// of every frame an effect tries and of every pause, and is told how long the component itself
// worked (its own time in the observer left out).
#pragma once

#include "effect/frame_event.h"
#include "platform/win32.h"

namespace tools::twirlix {

class Scene;

class LifeObserver {
 public:
  virtual ~LifeObserver() = default;
  // `showing` is 1 or 2.
  virtual void before_showing(int /*showing*/) {}
  virtual void frame(int /*showing*/, const effect::FrameEvent& /*event*/) {}
  // A Sleep the component called: after a frame, or Rotate_Closes' wait with the form hidden.
  virtual void pause(int /*showing*/, platform::DWORD /*milliseconds*/) {}
  // Rotate_Create has returned and the form is shown; `seconds` is Rotate_Create's own time.
  virtual void shown(int /*showing*/, double /*seconds*/) {}
  // Rotate_Closes has returned; `seconds` is its own time.
  virtual void closed(int /*showing*/, double /*seconds*/) {}
};

enum class LifeSpan {
  Whole,               // both showings, both closes
  UntilSecondOpening,  // stops once the second Rotate_Create has returned
};

void play_life(Scene& scene, LifeObserver& observer, LifeSpan span = LifeSpan::Whole);

}  // namespace tools::twirlix
