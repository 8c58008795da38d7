// Display: what GetDC(0) draws on and captures from. It owns the screen pixels and the host's
// top-level windows in z-order (the last shown on top). Showing, hiding, moving or repainting a
// window repaints what changed from the windows below it and the desktop picture. Painting on the
// screen context itself paints over every window until the next repaint, as on Win32 without a
// compositor.
//
// The current Display is the layer's one piece of global state besides its handle tables.
// Without one, a headless 1024 × 768 display with a plain desktop is made on first use.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/api.h"
#include "platform/surface.h"
#include "platform/win32.h"

namespace platform {

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

class TWIRLIX_PLATFORM_API Display {
 public:
  virtual ~Display() = default;

  virtual int width() const = 0;
  virtual int height() const = 0;

  // Screen pixels as they stand now. read() leaves the bytes of `target` that fall outside the
  // screen as they were; write() drops what falls outside.
  virtual void read(int x, int y, Surface& target) const = 0;
  virtual void write(int x, int y, const Surface& source) = 0;
  // A write for a caller that keeps track of what the screen shows: all of `source` but the
  // rectangle `changed` (in source's pixels) is already on the screen at (x, y), as the caller's
  // last write there left it, and changes() has moved since only by the caller's own writes. A
  // display may then send only that rectangle; by default it sends all of `source`.
  virtual void write_changed(int x, int y, const Surface& source, Rect changed);
  // Moves with every change of the screen: every write, every window shown, hidden, moved or
  // repainted, paint taken away. A caller that keeps track of what the screen shows starts again
  // when it has moved other than by the caller's own writes. Only a display that sends less in
  // write_changed() needs to count; by default it stays 0.
  virtual std::uint64_t changes() const { return 0; }
  Surface snapshot() const;
  // Whether read() sees the screen: false once the display is lost (its X server gone), when a
  // read leaves its target as it was, and a copy from the screen then reports failure.
  virtual bool reads_screen() const { return true; }
  // How this display shows an effect, in one English sentence (twirlix play --verbose says it).
  virtual std::string_view mode() const { return "frames drawn on an in-memory screen"; }
  // Whether a read of `area` sees what the screen shows there. A display that cannot read the
  // screen as a whole may still read what its known windows show (rootless Xwayland).
  virtual bool reads_area(Rect /*area*/) const { return reads_screen(); }
  // Whether a painted block shows only over its picture's pixels, named by set_coverage() before
  // the block is painted (platform/screen_coverage.h says why); false by default.
  virtual bool wants_coverage() const { return false; }
  virtual void set_coverage(int /*left*/, int /*top*/, const Surface& /*marks*/) {}

  // Top-level windows. A new window is hidden; its content is black until set. The content is
  // the window's whole outer rectangle and is kept at the window's size.
  virtual HWND create_window(Rect bounds) = 0;
  virtual void destroy_window(HWND window) = 0;
  virtual void show_window(HWND window, bool visible) = 0;  // a shown window comes to the top
  virtual void move_window(HWND window, Rect bounds) = 0;
  virtual void set_window_content(HWND window, const Surface& content) = 0;
  virtual bool window_visible(HWND window) const = 0;
  virtual Rect window_bounds(HWND window) const = 0;
  // Another program's window, by the id its window system gives it; null where this display
  // has no such windows or none has that id. The window stays its program's: destroying the
  // handle only forgets it.
  // A display that refuses says why (platform/why_report.h).
  virtual HWND adopt_window(std::uint64_t native_id);
  // Whether the program an adopted window belongs to keeps its own record of whether it shows
  // it (an X toolkit's): a hide from here would leave that program sure it still shows, and it
  // would never show it again.
  virtual bool program_tracks_visibility(HWND /*window*/) const { return false; }

  // A closing is about to hide this window and paint its first frame where it was: a display
  // that can keep any other program from seeing the screen between the two (the window gone,
  // no frame yet) does so, from the hide until the next paint on the screen or the screen
  // context's release, whichever comes first.
  virtual void hold_screen_until_painted(HWND /*window*/) {}

  // What a display can do beyond the Win32 calls, for a program to ask before it relies on it.
  // False once the display is lost (its X server gone): nothing shows on it any more.
  virtual bool connected() const { return true; }
  // Sets `desktop` as what the screen shows under every window, at the top left of a black
  // screen, and repaints; false, changing nothing, where the display takes no desktop picture.
  virtual bool set_desktop(const Surface& /*desktop*/) { return false; }
  // The window system's id of the screen's own window, which no form can adopt; 0 where there is
  // none.
  virtual std::uint64_t root_window() const { return 0; }

  // The last screen context has been given back (ReleaseDC): a painting on the screen is over.
  // A display that shows such paint through a window of its own takes that window away here.
  virtual void screen_released() {}
  // The thread is about to pause (Sleep). A display on which paint shows some time after it is
  // drawn (a compositing manager's next repaint) waits here until it does, so that the pause is
  // spent with the paint on the screen.
  virtual void before_pause() {}
};

// A display in memory, fully deterministic: the desktop picture fills the screen under the windows.
TWIRLIX_PLATFORM_API std::unique_ptr<Display> make_headless_display(Surface desktop);
TWIRLIX_PLATFORM_API std::unique_ptr<Display> make_headless_display(int width, int height);
// Paints all of `patch` with the desktop's part whose top left pixel is screen pixel (left, top).
using DesktopPainter = std::function<void(Surface& patch, int left, int top)>;
// A headless display whose desktop is painted when the screen is made and again wherever it is
// recomposed (a window shown, hidden or moved), instead of being held beside the screen: a
// picture its owner can draw again costs no second screen of memory. The painter must paint the
// same pixels every time.
TWIRLIX_PLATFORM_API std::unique_ptr<Display> make_headless_display(int width, int height,
                                                                    DesktopPainter paint_desktop);

TWIRLIX_PLATFORM_API Display& current_display();
// The current display if one was made or installed, null otherwise: for the calls that tell a
// display what happens without needing one made for it.
TWIRLIX_PLATFORM_API Display* installed_display_or_null();
// Installs a display and gives back the one it replaces (null if none was made yet). Windows of
// the old display stay with it; handles of device contexts on its screen stay valid and draw on
// the new one.
TWIRLIX_PLATFORM_API std::unique_ptr<Display> set_display(std::unique_ptr<Display> display);

// Puts a display in place for a scope and the previous one back at its end (tests, tools).
class TWIRLIX_PLATFORM_API DisplayScope {
 public:
  explicit DisplayScope(std::unique_ptr<Display> display);
  ~DisplayScope();
  DisplayScope(const DisplayScope&) = delete;
  DisplayScope& operator=(const DisplayScope&) = delete;
  Display& display() { return current_display(); }

 private:
  std::unique_ptr<Display> previous_;
};

}  // namespace platform
