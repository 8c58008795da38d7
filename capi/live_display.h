// A display that is gone. The X server the forms are on may close or die under them; its
// connection then does nothing, and a call that went on as if it drew would tell the caller
// nothing. Every call that needs the display checks it before it starts and again once it has
// worked on it, and fails with TWIRLIX_DISPLAY_LOST; freeing forms and choosing another display
// still work.
#pragma once

namespace capi {

// Throws Failure (TWIRLIX_DISPLAY_LOST) when the current display is an X server whose
// connection is lost.
void require_live_display();

// Runs `body` on a display that is there before and after it.
template <class Body>
void on_live_display(Body&& body) {
  require_live_display();
  body();
  require_live_display();
}

}  // namespace capi
