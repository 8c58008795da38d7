#include "platform/layer/displays/x11/frame_geometry.h"

#include <X11/X.h>

#include <algorithm>

namespace platform::layer::x11 {
namespace {

// How far the frame's left (or top) edge lies before the client's outer edge on one axis, for a
// gravity at the start, the middle or the end of that axis. Static keeps the client's inside
// (its outer edge plus its border) where it is: the frame's edge is `before` ahead of it.
enum class Anchor { Start, Middle, End, Static };

int frame_offset(Anchor anchor, int before, int after, int border) {
  switch (anchor) {
    case Anchor::Start:
      return 0;
    case Anchor::Middle:
      return (before + after) / 2;
    case Anchor::End:
      return before + after;
    case Anchor::Static:
      return before - border;
  }
  return 0;
}

struct Anchors {
  Anchor horizontal;
  Anchor vertical;
};

Anchors anchors_of(int gravity) {
  switch (gravity) {
    case NorthGravity:
      return {Anchor::Middle, Anchor::Start};
    case NorthEastGravity:
      return {Anchor::End, Anchor::Start};
    case WestGravity:
      return {Anchor::Start, Anchor::Middle};
    case CenterGravity:
      return {Anchor::Middle, Anchor::Middle};
    case EastGravity:
      return {Anchor::End, Anchor::Middle};
    case SouthWestGravity:
      return {Anchor::Start, Anchor::End};
    case SouthGravity:
      return {Anchor::Middle, Anchor::End};
    case SouthEastGravity:
      return {Anchor::End, Anchor::End};
    case StaticGravity:
      return {Anchor::Static, Anchor::Static};
    default:
      return {Anchor::Start, Anchor::Start};
  }
}

}  // namespace

Rect frame_around(Rect client, FrameExtents extents) {
  return Rect{client.left - extents.left, client.top - extents.top,
              client.width + extents.left + extents.right,
              client.height + extents.top + extents.bottom};
}

Rect inside_margins(Rect client, FrameExtents margins) {
  return Rect{client.left + margins.left, client.top + margins.top,
              std::max(client.width - margins.left - margins.right, 1),
              std::max(client.height - margins.top - margins.bottom, 1)};
}

Rect frame_to_come(Rect client, FrameExtents extents, int gravity, int border) {
  const Anchors anchors = anchors_of(gravity);
  return Rect{client.left - frame_offset(anchors.horizontal, extents.left, extents.right, border),
              client.top - frame_offset(anchors.vertical, extents.top, extents.bottom, border),
              client.width + extents.left + extents.right,
              client.height + extents.top + extents.bottom};
}

Rect client_for_frame(Rect frame, FrameExtents extents, int gravity, int border) {
  const Anchors anchors = anchors_of(gravity);
  return Rect{frame.left + frame_offset(anchors.horizontal, extents.left, extents.right, border),
              frame.top + frame_offset(anchors.vertical, extents.top, extents.bottom, border),
              std::max(frame.width - extents.left - extents.right, 1),
              std::max(frame.height - extents.top - extents.bottom, 1)};
}

}  // namespace platform::layer::x11
