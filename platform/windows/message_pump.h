// The message pump of the thread that owns the windows. Windows delivers WM_PAINT and the rest
// only while someone takes messages off the queue: the forms' own windows paint their pictures
// in WM_PAINT, and an adopted window is painted by its application's window procedure. A program
// with a message loop of its own (GetMessage, DispatchMessage) needs neither function; one that
// plays a form's life step by step, with no loop running, calls them where the loop would run.
// Twirlix's own display calls pump_messages() inside each show, hide, move and repaint, so a
// window's procedure may be called from inside Show(), Hide() and the effects.
//
// WM_QUIT is the application's: a pump that takes it off the queue dispatches what else is
// waiting, posts it again with the same exit code and returns false, so the application's own
// loop still ends with it. Windows only; the thread that made the windows only.
#pragma once

#include "platform/api.h"

namespace platform::windows {

// Dispatches every message waiting for this thread and returns as soon as the queue is empty;
// never blocks. False when WM_QUIT was among them (posted again, see above).
TWIRLIX_PLATFORM_API bool pump_messages();

// Dispatches messages as they come for `milliseconds`, waiting for them in between, and returns
// after that time; early, with false, when WM_QUIT comes (posted again, see above).
TWIRLIX_PLATFORM_API bool pump_messages_for(unsigned long milliseconds);

}  // namespace platform::windows
