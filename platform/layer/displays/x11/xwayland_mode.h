// Which kind of X server the display talks to, asked once when the display is made.
//
// Rootless Xwayland (an X server inside a Wayland compositor: GNOME's mutter, KDE's kwin, sway and
// the other wlroots compositors, weston) has a root window that shows nothing: the compositor
// draws every window, the X ones among them, and keeps the screen to itself. XGetImage of the
// root fails with BadMatch there, and XShmGetImage of it gives black. The server names its RandR
// outputs XWAYLAND0, XWAYLAND1, ...; a server whose root cannot be read at all is taken the same
// way, whatever it names its outputs.
#pragma once

#include <string_view>

#include "platform/layer/displays/x11/connection.h"

namespace platform::layer::x11 {

enum class ServerMode {
  screen,    // the root window shows the screen: it is read and painted
  rootless,  // the screen cannot be read: windows are read one by one, frames painted over
};

// What was found, and why.
struct ServerKind {
  ServerMode mode = ServerMode::screen;
  bool xwayland_outputs = false;  // a RandR output named XWAYLAND*
  bool root_unreadable = false;   // a one-pixel XGetImage of the root was refused
};

ServerKind detect_server_kind(const X11Connection& connection);

// One English sentence for the why report and for `twirlix play --verbose`.
std::string_view describe(const ServerKind& kind);

}  // namespace platform::layer::x11
