// The message pump of the thread that owns the forms' windows. Windows delivers WM_PAINT and the
// rest only while someone takes messages off the queue; programs and tests call pump_messages()
// at the points where a real application's message loop would run. Windows only.
#pragma once

namespace platform::windows {

// Dispatches every message waiting for this thread and returns; never blocks.
void pump_messages();

}  // namespace platform::windows
