// The X11 Display over one connection. See platform/x11_display.h for what it promises.
//
// Painting on the screen draws on the root window with IncludeInferiors, so the paint lands over
// every window without a window of our own. With a compositing manager the root is where the
// manager paints the screen too, and it repaints a part of it only when a window there changes;
// during an effect the form's window is hidden or not yet shown, so the paint stays. Measured on
// Xvfb 1920 x 1080 under xcompmgr, 400 x 300 frames, time until a capture shows the frame: the
// root 0.30 ms, every frame at once; an override-redirect window over the area 0.38 to 0.53 ms,
// and now and then a frame the capture saw only after the manager's next pass (up to 6 ms).
// The root is both faster and never late, so captured frames match what was painted.
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <thread>
#include <vector>

#include "platform/layer.h"
#include "platform/layer/displays/cropped_surface.h"
#include "platform/layer/displays/x11/connection.h"
#include "platform/layer/displays/x11/pixels.h"
#include "platform/layer/displays/x11/root_background.h"
#include "platform/layer/displays/x11/screen_transfer.h"
#include "platform/layer/runtime/handle_numbers.h"
#include "platform/x11_display.h"

namespace platform {
namespace {

using layer::x11::Area;
using layer::x11::X11Connection;

struct X11Window {
  HWND handle = nullptr;
  ::Window id = 0;
  Rect bounds;
  Surface content;  // never larger than the bounds; unused for an adopted window
  bool visible = false;
  bool adopted = false;
};

// How long a show or hide waits for the screen to settle: a compositing manager or the other
// program repaints on its own time. Past that the call returns with the screen as it stands.
constexpr auto settle_timeout = std::chrono::milliseconds(1000);
constexpr auto settle_poll = std::chrono::milliseconds(4);

unsigned window_side(int side) {
  return static_cast<unsigned>(std::max(side, 1));  // X has no empty windows
}

class X11DisplayImpl final : public X11Display {
 public:
  explicit X11DisplayImpl(const X11Options& options) : connection_(options.display_name) {
    ::Display* display = connection_.get();
    const int screen = connection_.screen();
    if (!layer::x11::pixel_format_supported(display, screen)) {
      throw X11Error("the X display '" + options.display_name +
                     "' has no 24-bit TrueColor screen with 32-bit pixels");
    }
    width_ = DisplayWidth(display, screen);
    height_ = DisplayHeight(display, screen);
    XGCValues values{};
    values.subwindow_mode = IncludeInferiors;
    values.graphics_exposures = False;
    over_windows_gc_ =
        XCreateGC(display, connection_.root(), GCSubwindowMode | GCGraphicsExposures, &values);
    values.subwindow_mode = ClipByChildren;
    in_window_gc_ =
        XCreateGC(display, connection_.root(), GCSubwindowMode | GCGraphicsExposures, &values);
    if (options.allow_shared_memory)
      transfer_ = layer::x11::make_shared_memory_transfer(connection_, width_, height_);
    if (transfer_ == nullptr) transfer_ = layer::x11::make_plain_transfer(connection_);
  }

  ~X11DisplayImpl() override {
    background_.reset();
    ::Display* display = connection_.get();
    if (connection_.alive()) {
      for (const X11Window& window : windows_) {
        if (!window.adopted) XDestroyWindow(display, window.id);
      }
    }
    // Also on a broken connection: Xlib keeps each GC's memory until it is freed.
    XFreeGC(display, over_windows_gc_);
    XFreeGC(display, in_window_gc_);
    connection_.sync();
  }

  int width() const override { return width_; }
  int height() const override { return height_; }
  bool shared_memory() const override { return transfer_->shared_memory(); }
  bool connected() const override { return connection_.alive(); }
  bool reads_screen() const override { return connection_.alive(); }

  void read(int x, int y, Surface& target) const override {
    pump();
    const std::optional<Area> area = on_screen(x, y, target.width(), target.height());
    if (area) transfer_->read(connection_.root(), *area, target, area->x - x, area->y - y);
  }

  void write(int x, int y, const Surface& source) override {
    pump();
    const std::optional<Area> area = on_screen(x, y, source.width(), source.height());
    if (!area) return;
    transfer_->write(connection_.root(), over_windows_gc_, source,
                     Area{area->x - x, area->y - y, area->width, area->height}, area->x, area->y);
  }

  HWND create_window(Rect bounds) override {
    if (!connection_.alive()) return nullptr;
    ::Display* display = connection_.get();
    XSetWindowAttributes attributes{};
    attributes.background_pixmap = None;  // no flash of a background before the content
    attributes.event_mask = ExposureMask;
    layer::x11::ErrorTrap trap(connection_);
    const ::Window id =
        XCreateWindow(display, connection_.root(), bounds.left, bounds.top,
                      window_side(bounds.width), window_side(bounds.height), 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWBackPixmap | CWEventMask, &attributes);
    place_hints(id, bounds);
    XStoreName(display, id, "Twirlix form");
    if (trap.failed()) return nullptr;
    return add(X11Window{new_handle(), id, bounds, Surface(), false, false});
  }

  HWND adopt_window(std::uint64_t native_id) override {
    if (!connection_.alive()) return nullptr;
    for (const X11Window& window : windows_) {
      if (window.id == native_id) return window.handle;
    }
    X11Window window{new_handle(), static_cast<::Window>(native_id), Rect{}, Surface(), false,
                     true};
    if (!query(window)) return nullptr;
    return add(std::move(window));
  }

  void destroy_window(HWND handle) override {
    const auto it = find(handle);
    if (it == windows_.end()) return;
    const X11Window gone = std::move(*it);
    windows_.erase(it);
    // Another program's window stays its program's.
    if (gone.adopted || !connection_.alive()) return;
    XDestroyWindow(connection_.get(), gone.id);
    connection_.sync();
  }

  void show_window(HWND handle, bool visible) override {
    X11Window* window = find_window(handle);
    if (window == nullptr || !connection_.alive()) return;
    if (window->adopted) query(*window);
    if (visible) {
      show(*window);
    } else if (window->visible) {
      hide(*window);
    }
  }

  void move_window(HWND handle, Rect bounds) override {
    X11Window* window = find_window(handle);
    if (window == nullptr || !connection_.alive()) return;
    window->bounds = bounds;
    window->content = layer::cropped(window->content, bounds.width, bounds.height);
    XMoveResizeWindow(connection_.get(), window->id, bounds.left, bounds.top,
                      window_side(bounds.width), window_side(bounds.height));
    if (window->visible && !window->adopted) paint(*window);
    connection_.sync();
  }

  void set_window_content(HWND handle, const Surface& content) override {
    X11Window* window = find_window(handle);
    if (window == nullptr || window->adopted) return;
    window->content = layer::cropped(content, window->bounds.width, window->bounds.height);
    if (window->visible) paint(*window);
  }

  bool window_visible(HWND handle) const override {
    const X11Window* window = find_window(handle);
    if (window == nullptr) return false;
    if (!window->adopted) return window->visible;
    X11Window fresh = *window;
    return query(fresh) && fresh.visible;
  }

  Rect window_bounds(HWND handle) const override {
    const X11Window* window = find_window(handle);
    if (window == nullptr) return Rect{};
    if (!window->adopted) return window->bounds;
    X11Window fresh = *window;
    return query(fresh) ? fresh.bounds : Rect{};
  }

  void set_desktop(const Surface& desktop) override {
    background_.reset();
    background_.emplace(connection_, *transfer_, in_window_gc_, desktop);
    pump();
  }

  std::uint64_t native_window(HWND handle) const override {
    const X11Window* window = find_window(handle);
    return window != nullptr ? window->id : 0;
  }

 private:
  static HWND new_handle() { return layer::handle_from_number<HWND>(layer::next_handle_number()); }

  HWND add(X11Window window) {
    windows_.push_back(std::move(window));
    return windows_.back().handle;
  }

  std::vector<X11Window>::iterator find(HWND handle) {
    return std::find_if(windows_.begin(), windows_.end(),
                        [handle](const X11Window& w) { return w.handle == handle; });
  }
  X11Window* find_window(HWND handle) {
    const auto it = find(handle);
    return it != windows_.end() ? &*it : nullptr;
  }
  const X11Window* find_window(HWND handle) const {
    const auto it = std::find_if(windows_.begin(), windows_.end(),
                                 [handle](const X11Window& w) { return w.handle == handle; });
    return it != windows_.end() ? &*it : nullptr;
  }
  const X11Window* by_id(::Window id) const {
    const auto it = std::find_if(windows_.begin(), windows_.end(),
                                 [id](const X11Window& w) { return w.id == id; });
    return it != windows_.end() ? &*it : nullptr;
  }

  // The part of a rectangle on the screen, if any; in 64 bits, as any position may come.
  std::optional<Area> on_screen(int x, int y, int width, int height) const {
    const std::int64_t left = std::max<std::int64_t>(x, 0);
    const std::int64_t top = std::max<std::int64_t>(y, 0);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t{x} + width, width_);
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{y} + height, height_);
    if (right <= left || bottom <= top) return std::nullopt;
    return Area{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                static_cast<int>(bottom - top)};
  }

  // Asks a window manager, if there is one, to put the window where the form says.
  void place_hints(::Window id, Rect bounds) const {
    XSizeHints hints{};
    hints.flags = USPosition | USSize | PPosition | PSize;
    hints.x = bounds.left;
    hints.y = bounds.top;
    hints.width = static_cast<int>(window_side(bounds.width));
    hints.height = static_cast<int>(window_side(bounds.height));
    XSetWMNormalHints(connection_.get(), id, &hints);
  }

  // Reads an adopted window's outer rectangle and whether it is viewable from the server.
  bool query(X11Window& window) const {
    if (!connection_.alive()) return false;
    ::Display* display = connection_.get();
    layer::x11::ErrorTrap trap(connection_);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window.id, &attributes) == 0 || trap.failed()) return false;
    int x = 0, y = 0;
    ::Window child = 0;
    XTranslateCoordinates(display, window.id, connection_.root(), 0, 0, &x, &y, &child);
    if (trap.failed()) return false;
    const int border = attributes.border_width;
    window.bounds =
        Rect{x - border, y - border, attributes.width + 2 * border, attributes.height + 2 * border};
    window.visible = attributes.map_state == IsViewable;
    return true;
  }

  void show(X11Window& window) {
    const bool was_visible = window.visible;
    const Surface before = capture(window.bounds);
    XMapRaised(connection_.get(), window.id);
    window.visible = true;
    if (window.adopted) {
      // Its program paints it when it likes: wait until the screen there has changed (unless
      // it was shown already) and stays still.
      connection_.sync();
      settle(window.bounds, [&](const Surface& now) { return was_visible || !(now == before); });
      return;
    }
    paint(window);
    const Surface wanted = on_screen_part(window);
    settle(window.bounds, [&](const Surface& now) { return now == wanted; });
  }

  // Unmaps the window and waits until what lay under it shows, so that a capture of its
  // rectangle right after gives the screen behind it, not the window.
  void hide(X11Window& window) {
    const Surface before = capture(window.bounds);
    XUnmapWindow(connection_.get(), window.id);
    window.visible = false;
    connection_.sync();
    pump();
    settle(window.bounds, [&](const Surface& now) { return !(now == before); });
  }

  // What the window's content puts on the screen: its part inside the screen.
  Surface on_screen_part(const X11Window& window) const {
    Surface whole(window.bounds.width, window.bounds.height);
    copy_clipped(whole, 0, 0, whole.width(), whole.height(), window.content, 0, 0);
    const std::optional<Area> area =
        on_screen(window.bounds.left, window.bounds.top, whole.width(), whole.height());
    if (!area) return Surface();
    Surface part(area->width, area->height);
    copy_clipped(part, 0, 0, part.width(), part.height(), whole, area->x - window.bounds.left,
                 area->y - window.bounds.top);
    return part;
  }

  // The screen inside `bounds`, clipped to the screen.
  Surface capture(Rect bounds) const {
    const std::optional<Area> area =
        on_screen(bounds.left, bounds.top, bounds.width, bounds.height);
    if (!area) return Surface();
    Surface part(area->width, area->height);
    transfer_->read(connection_.root(), *area, part, 0, 0);
    return part;
  }

  // Polls the screen inside `bounds` until `done` holds for two captures in a row that are
  // equal, or the time runs out (as it does for a window that looks just like what lies under
  // it). Nothing to wait for when the rectangle is off the screen.
  template <class Done>
  void settle(Rect bounds, Done&& done) {
    if (!on_screen(bounds.left, bounds.top, bounds.width, bounds.height)) return;
    const auto deadline = std::chrono::steady_clock::now() + settle_timeout;
    std::optional<Surface> last;
    while (connection_.alive()) {
      pump();
      Surface now = capture(bounds);
      if (done(now) && last && *last == now) return;
      if (std::chrono::steady_clock::now() >= deadline) return;
      last = std::move(now);
      if (last && done(*last)) continue;  // one more look confirms it at once
      std::this_thread::sleep_for(settle_poll);
    }
  }

  // Paints a window's content over its whole area; where the content does not reach it is black.
  void paint(const X11Window& window) const {
    if (!connection_.alive()) return;
    Surface whole(window.bounds.width, window.bounds.height);
    copy_clipped(whole, 0, 0, whole.width(), whole.height(), window.content, 0, 0);
    transfer_->write(window.id, in_window_gc_, whole, Area{0, 0, whole.width(), whole.height()}, 0,
                     0);
  }

  // Handles what the server has sent: our windows repaint what it uncovered.
  void pump() const {
    ::Display* display = connection_.get();
    while (connection_.alive() && XPending(display) > 0) {
      XEvent event{};
      XNextEvent(display, &event);
      if (event.type != Expose || event.xexpose.count != 0) continue;
      const X11Window* window = by_id(event.xexpose.window);
      if (window != nullptr && window->visible && !window->adopted) paint(*window);
    }
  }

  X11Connection connection_;
  std::unique_ptr<layer::x11::ScreenTransfer> transfer_;
  GC over_windows_gc_ = nullptr;
  GC in_window_gc_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  std::vector<X11Window> windows_;
  std::optional<layer::x11::RootBackground> background_;
};

}  // namespace

std::unique_ptr<X11Display> make_x11_display(const X11Options& options) {
  return std::make_unique<X11DisplayImpl>(options);
}

}  // namespace platform

namespace platform::layer::x11 {

std::string_view unavailable() {
  return {};
}

std::unique_ptr<Display> make(const DisplayRequest& request) {
  return make_x11_display(X11Options{request.server});
}

}  // namespace platform::layer::x11
