// Where a window manager's frame lies around a client window, and where to ask for the client so
// that its frame lands on a given rectangle. Pure arithmetic over the rules a window manager
// follows (the client's window gravity names the point of its own outer rectangle that the
// frame's same point is put on; static gravity keeps the client's inside where it is).
#pragma once

#include "platform/display.h"

namespace platform::layer::x11 {

// What the manager adds on each side, as _NET_FRAME_EXTENTS gives it.
struct FrameExtents {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
  bool empty() const { return left == 0 && right == 0 && top == 0 && bottom == 0; }
  friend bool operator==(const FrameExtents&, const FrameExtents&) = default;
};

// The frame around a client that has one: `client` is the client's outer rectangle (its own
// border included) where it is now, in root coordinates.
Rect frame_around(Rect client, FrameExtents extents);

// The part of `client` inside `margins`: a client's visible part, when the margins are the
// invisible ones it draws its shadow in. A margin wider than the client leaves a side of 1.
Rect inside_margins(Rect client, FrameExtents margins);

// The frame a manager will put around a client not framed yet, from where the client asks to be
// (its outer rectangle), its window gravity (an X gravity constant; an unknown one is taken as
// north-west, the default) and its border width.
Rect frame_to_come(Rect client, FrameExtents extents, int gravity, int border);

// The inverse of frame_to_come: the client's outer rectangle to ask for so that the frame
// becomes `frame`. Sides never go below 1, as X has no empty windows.
Rect client_for_frame(Rect frame, FrameExtents extents, int gravity, int border);

}  // namespace platform::layer::x11
