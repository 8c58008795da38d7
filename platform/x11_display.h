// The X11 Display: the real screen of an X server, through Xlib. Linux only.
//
// Capturing reads what the server shows. On a bare server painting on the screen context paints
// the root window over every window (IncludeInferiors), as Win32 does, until a window repaints.
// When a compositing manager owns the screen, the paint goes into an override-redirect window of
// ours over its rectangle that takes no input, from the first paint until the screen context is
// given back (or a window is shown, hidden, moved or destroyed); a read, or a pause, waits until
// the manager shows what was painted. The screen transfers use MIT-SHM when the server offers
// it and can attach our segment, plain XGetImage/XPutImage otherwise (a remote display). Only a
// 24-bit TrueColor screen is taken.
//
// A window made through create_window is a real top-level window at its bounds, painted from
// its content on every Expose; its background is None, so mapping it shows no flash of a
// background before its content. Hiding unmaps it and returns once what lay under it has been
// repainted. adopt_window takes another program's window by its X id (not the root's): its
// rectangle is read from the server every time it is asked for, as the screen shows it with the
// frame its window manager adds (see layer/displays/x11/window_frames.h), and hiding unmaps it,
// but what it shows is its own program's business.
//
// On rootless Xwayland (an output named XWAYLAND*, or a root that cannot be read, found once when
// the display is made) the screen cannot be read: reads_screen() is false, a read sees only the
// windows the display knows, from their own pixels, and the frames show through a depth-32
// window, opaque only over the picture's pixels that the effect marks (platform/screen_coverage.h).
// mode() says which way the display works.
//
// Errors the server reports are caught and turn the call into one that did nothing; a connection
// that breaks (the server dies) leaves a display whose calls do nothing, never a process exit.
// The caller names the server: this code never reads the environment.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/api.h"
#include "platform/display.h"

namespace platform {

struct X11Options {
  std::string display_name;  // ":1", "host:0.0"; must not be empty
  bool allow_shared_memory = true;
  // Takes any server as rootless Xwayland, as if its screen could not be read (tests on Xvfb).
  bool as_rootless = false;
};

class TWIRLIX_PLATFORM_API X11Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TWIRLIX_PLATFORM_API X11Display : public Display {
 public:
  // Which transfer the screen goes through: MIT-SHM, or plain XGetImage/XPutImage.
  virtual bool shared_memory() const = 0;
  // False once the connection to the server is lost.
  bool connected() const override = 0;
  // Sets `desktop` as the root window's background (and as the root pixmap properties that
  // compositing managers paint from), at the top left of a black screen, repaints the root, and
  // gives true.
  bool set_desktop(const Surface& desktop) override = 0;
  // The X window id behind a window handle of this display, 0 when unknown.
  virtual std::uint64_t native_window(HWND window) const = 0;
  // The X id of the screen's root window, which no form can adopt.
  std::uint64_t root_window() const override = 0;
  // Which way the display shows the effect, found once when it was made: on the screen of a
  // plain X server, or through its own windows on rootless Xwayland, where the screen cannot be
  // read (reads_screen() is false). One English sentence.
  std::string_view mode() const override = 0;
};

// Throws X11Error when the server cannot be reached or its screen is not 24-bit TrueColor.
TWIRLIX_PLATFORM_API std::unique_ptr<X11Display> make_x11_display(const X11Options& options);

}  // namespace platform
