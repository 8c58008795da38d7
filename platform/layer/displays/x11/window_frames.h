// WindowFrames: another program's window as the screen shows it, the frame its window manager
// adds included. A framed window's rectangle is its frame's: _NET_FRAME_EXTENTS around the
// client when the manager sets it, otherwise the rectangle of the manager's frame window (the
// client's ancestor that is a child of the root). A window not framed yet, or taken back from its
// manager when it was unmapped, is given the frame the manager will put around it when it is
// mapped again (asked of the manager through _NET_REQUEST_FRAME_EXTENTS when it offers that),
// where the client's window gravity puts it. Without a manager it is the window's own rectangle.
// A client that draws its own frame and shadow (GTK's client-side decorations) says in
// _GTK_FRAME_EXTENTS how much of its window is invisible margin: that is taken off, so the
// rectangle is the part the screen shows.
#pragma once

#include <X11/Xlib.h>

#include <optional>

#include "platform/display.h"
#include "platform/layer/displays/x11/connection.h"
#include "platform/layer/displays/x11/frame_geometry.h"

namespace platform::layer::x11 {

struct WindowState {
  Rect bounds;  // the outer rectangle in root coordinates, frame included
  bool viewable = false;
};

class WindowFrames {
 public:
  explicit WindowFrames(const X11Connection& connection);

  // Nothing when the window does not exist (any more).
  std::optional<WindowState> read(::Window window) const;
  // Asks the window's manager to put its frame at `frame`, resizing the client to fit.
  void move(::Window window, Rect frame) const;
  // The top-level window of a program that holds `window`: the window itself, or the ancestor
  // its toolkit made as its top-level (Tk's wrapper, around the window Tk gives as the id) and
  // its manager knows (WM_STATE once managed, else WM_CLASS), or else the child of the root that
  // holds it. Nothing when there is no such window.
  std::optional<::Window> top_level_client(::Window window) const;

 private:
  struct Client {
    Rect outer;  // in root coordinates, the border included
    int border = 0;
    bool viewable = false;
    ::Window top_level = 0;  // the child of the root that holds it, itself when not reparented
  };

  std::optional<Client> client(::Window window) const;
  std::optional<FrameExtents> extents(::Window window) const;
  FrameExtents invisible_margins(::Window window) const;
  bool has_property(::Window window, Atom name) const;
  bool draws_own_frame(::Window window) const;
  FrameExtents extents_to_come(::Window window) const;
  std::optional<Rect> frame_window(::Window top_level) const;
  int gravity(::Window window) const;
  bool manager_estimates_frames() const;

  const X11Connection& connection_;
  Atom frame_extents_ = 0;
  Atom gtk_frame_extents_ = 0;
  Atom wm_state_ = 0;
  Atom motif_hints_ = 0;
  Atom request_frame_extents_ = 0;
  Atom supported_ = 0;
  Atom manager_selection_ = 0;  // WM_S<screen>, owned by the running manager
};

}  // namespace platform::layer::x11
