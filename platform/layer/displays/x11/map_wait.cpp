/*
 * Blocks until the wanted event turns up in Xlib's queue, the deadline passes or the connection is
 * no longer alive, sleeping on the connection's socket between looks at the queue.
 */
#include "platform/layer/displays/x11/map_wait.h"

#include <poll.h>

#include <algorithm>

namespace platform::layer::x11 {

bool wait_for_window_event(const X11Connection& connection, ::Window window, int type,
                           std::chrono::milliseconds timeout) {
  ::Display* display = connection.get();
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  XFlush(display);
  while (connection.alive()) {
    XEvent event{};
    if (XCheckTypedWindowEvent(display, window, type, &event)) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd wanted{ConnectionNumber(display), POLLIN, 0};
    // Each sleep is capped at 100 ms so that alive() is asked again during a long wait: 250 ms
    // left still sleeps 100 at most.
    poll(&wanted, 1, static_cast<int>(std::min<std::int64_t>(left.count(), 100)));
    // Reads what arrived into the queue (also after a timeout: then it sends nothing).
    XEventsQueued(display, QueuedAfterReading);
  }
  return false;
}

}  // namespace platform::layer::x11
