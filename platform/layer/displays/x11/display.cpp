// The X11 Display over one connection. See platform/x11_display.h for what it promises.
//
// Painting on the screen goes where it stays through the frame's pause. On a bare server (no
// compositing manager owns _NET_WM_CM_S<screen>) it is drawn on the root window with
// IncludeInferiors, over every window without a window of our own: the server keeps it until a
// window there repaints, and a capture sees it at once, so frames equal the headless ones byte
// for byte. Under a compositing manager a paint on the root lasts only until the manager's next
// repaint of that part of the screen, and one that repaints the whole screen whenever any window
// changes wipes it within milliseconds (picom's GL backend with a clock or a video elsewhere: a
// frame showed for about 4% of the effect's time). There the paint goes into a window of our own
// laid over its rectangle (an OverlayWindow), mapped at the first paint, after the effect has
// captured what lies under the form, and taken away when the screen context is given back. The
// manager shows a paint there at its next repaint (under xfwm4 up to 20 ms later): before the
// thread pauses, and before the screen is read, the display waits until it does, so the frame's
// block and strip come on the screen together and its pause is spent with it there. Measured on
// Xvfb 1920 x 1080 under xcompmgr, 400 x 300 frames, time until a capture shows the frame: the
// root 0.30 ms, the window 0.38 to 0.53 ms; only the window stays under every manager.
//
// On rootless Xwayland (layer/displays/x11/xwayland_mode.h) the root shows nothing and cannot be
// read. There a read sees only the windows the display knows, from their own pixels; the frames
// go into a translucent window (TranslucentWindow) that shows only the picture's pixels, as the
// effect marks them (platform/screen_coverage.h); and since no capture can tell when the
// compositor shows a change, a show, hide or paint waits only for the server to have it (XSync).
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/layer.h"
#include "platform/layer/displays/cropped_surface.h"
#include "platform/layer/displays/x11/connection.h"
#include "platform/layer/displays/x11/map_wait.h"
#include "platform/layer/displays/x11/overlay_window.h"
#include "platform/layer/displays/x11/pixels.h"
#include "platform/layer/displays/x11/root_background.h"
#include "platform/layer/displays/x11/screen_transfer.h"
#include "platform/layer/displays/x11/translucent_window.h"
#include "platform/layer/displays/x11/window_frames.h"
#include "platform/layer/displays/x11/window_pixels.h"
#include "platform/layer/displays/x11/xwayland_mode.h"
#include "platform/layer/rects.h"
#include "platform/layer/runtime/handle_numbers.h"
#include "platform/why_report.h"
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
  std::uint64_t raised = 0;  // when it was last shown: the highest is on top
};

// How long a show or hide waits for the screen to settle: a compositing manager or the other
// program repaints on its own time. Past that the call returns with the screen as it stands.
constexpr auto settle_timeout = std::chrono::milliseconds(1000);
constexpr auto settle_poll = std::chrono::milliseconds(4);
// How long a paint through our window waits for the compositing manager to show it. A manager
// that never shows it as painted (one that dims or tints windows) is waited for once a painting.
constexpr auto shown_timeout = std::chrono::milliseconds(250);
constexpr auto shown_poll = std::chrono::microseconds(500);

unsigned window_side(int side) {
  return static_cast<unsigned>(std::max(side, 1));  // X has no empty windows
}

class X11DisplayImpl final : public X11Display {
 public:
  explicit X11DisplayImpl(const X11Options& options)
      : connection_(options.display_name), frames_(connection_) {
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
    kind_ = layer::x11::detect_server_kind(connection_);
    if (options.as_rootless) kind_.mode = layer::x11::ServerMode::rootless;
    if (rootless()) {
      // Windows of depth 32 (toolkits' translucent ones) come through plain XGetImage only.
      window_reader_ = layer::x11::make_plain_transfer(connection_);
      report_why(layer::x11::describe(kind_));
      if (!layer::x11::has_argb_visual(display, screen))
        report_why("the X display has no 32-bit visual: no frame of the effects can show on it");
    }
  }

  ~X11DisplayImpl() override {
    release_hold();
    end_painting();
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
  bool reads_screen() const override { return connection_.alive() && !rootless(); }
  bool reads_area(Rect area) const override {
    if (!rootless()) return reads_screen();
    return connection_.alive() && known_window_covers(area);
  }
  bool wants_coverage() const override { return connection_.alive() && rootless(); }
  void set_coverage(int left, int top, const Surface& marks) override {
    coverage_left_ = left;
    coverage_top_ = top;
    coverage_ = marks;
  }
  std::string_view mode() const override { return layer::x11::describe(kind_); }

  void read(int x, int y, Surface& target) const override {
    pump();
    if (rootless()) {
      read_known_windows(x, y, target);
      return;
    }
    show_painted();
    const std::optional<Area> area = on_screen(x, y, target.width(), target.height());
    if (area) transfer_->read(connection_.root(), *area, target, area->x - x, area->y - y);
  }

  void write(int x, int y, const Surface& source) override {
    write_part(x, y, source, Rect{0, 0, source.width(), source.height()});
  }

  // Only the changed part goes to the server: on a large form most of a frame is what the last
  // one left, and each pixel sent costs a conversion and a copy through the server.
  void write_changed(int x, int y, const Surface& source, Rect changed) override {
    write_part(x, y, source,
               layer::intersect(changed, Rect{0, 0, source.width(), source.height()}));
  }

  std::uint64_t changes() const override { return changes_; }

  void screen_released() override {
    end_painting();
    release_hold();
  }
  void before_pause() override { show_painted(); }

  // On a bare server (no window manager, no compositing manager) with nothing but the root
  // under our window, the server repaints what the window covered itself, at once, as it unmaps
  // it: held from every other client from the hide to the first frame's block, the screen goes
  // from the window straight to the frame for anyone who looks. Anywhere else another program
  // (a manager, a window beneath) must repaint first, which it cannot while the server is held;
  // on rootless Xwayland the compositor shows the screen, which no hold of the server keeps.
  void hold_screen_until_painted(HWND handle) override {
    const X11Window* window = find_window(handle);
    if (window == nullptr || window->adopted || !window->visible || held_ || !connection_.alive() ||
        rootless() || manager_owns_screen() || window_manager_runs() || others_under(*window))
      return;
    XGrabServer(connection_.get());
    connection_.sync();
    held_ = true;
  }

  HWND create_window(Rect bounds) override {
    if (!connection_.alive()) return nullptr;
    ::Display* display = connection_.get();
    XSetWindowAttributes attributes{};
    attributes.background_pixmap = None;  // no flash of a background before the content
    // On a screen that cannot be read, a show waits for the window's MapNotify instead.
    attributes.event_mask = rootless() ? ExposureMask | StructureNotifyMask : ExposureMask;
    layer::x11::ErrorTrap trap(connection_);
    const ::Window id =
        XCreateWindow(display, connection_.root(), bounds.left, bounds.top,
                      window_side(bounds.width), window_side(bounds.height), 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWBackPixmap | CWEventMask, &attributes);
    place_hints(id, bounds);
    XStoreName(display, id, "Twirlix form");
    name_class(id);
    if (trap.failed()) return nullptr;
    return add(X11Window{new_handle(), id, bounds, Surface(), false, false});
  }

  HWND adopt_window(std::uint64_t native_id) override {
    const std::string named = "window " + std::to_string(native_id) + " (" + hex(native_id) + ")";
    if (!connection_.alive()) return refuse_adoption("the X display is lost");
    if (native_id == connection_.root())
      return refuse_adoption(named + " is the screen's root window, not a program's window");
    const std::optional<::Window> top_level =
        native_id > 0xFFFFFFFFu ? std::nullopt
                                : frames_.top_level_client(static_cast<::Window>(native_id));
    if (!top_level) {
      return refuse_adoption("the X server has no " + named +
                             ": closed, not made yet, or an id from another display");
    }
    // A toolkit may give out a window inside its top-level one (Tk's winfo_id): what shows and
    // hides, and what a window manager frames, is the top-level.
    if (*top_level != native_id) {
      report_why(named + " is inside the top-level window " + hex(*top_level) +
                 ", which the form adopts instead");
    }
    for (const X11Window& window : windows_) {
      if (window.id == *top_level) return window.handle;
    }
    X11Window window{new_handle(), *top_level, Rect{}, Surface(), false, true};
    if (!query(window)) return refuse_adoption("the X server has no " + named + " any more");
    return add(std::move(window));
  }

  bool program_tracks_visibility(HWND handle) const override {
    const X11Window* window = find_window(handle);
    return window != nullptr && window->adopted;
  }

  void destroy_window(HWND handle) override {
    release_hold();
    end_painting();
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
    if (visible) release_hold();
    end_painting();
    X11Window* window = find_window(handle);
    if (window == nullptr || !connection_.alive()) return;
    if (window->adopted) query(*window);
    if (visible) {
      window->raised = ++raised_;
      show(*window);
    } else if (window->visible) {
      hide(*window);
    }
  }

  void move_window(HWND handle, Rect bounds) override {
    release_hold();
    end_painting();
    X11Window* window = find_window(handle);
    if (window == nullptr || !connection_.alive()) return;
    window->bounds = bounds;
    if (window->adopted) {
      frames_.move(window->id, bounds);
      connection_.sync();
      return;
    }
    window->content = layer::cropped(window->content, bounds.width, bounds.height);
    place_hints(window->id, bounds);
    XMoveResizeWindow(connection_.get(), window->id, bounds.left, bounds.top,
                      window_side(bounds.width), window_side(bounds.height));
    if (window->visible) paint(*window);
    connection_.sync();
  }

  void set_window_content(HWND handle, const Surface& content) override {
    ++changes_;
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

  bool set_desktop(const Surface& desktop) override {
    end_painting();
    background_.reset();
    background_.emplace(connection_, *transfer_, in_window_gc_, desktop);
    pump();
    return true;
  }

  std::uint64_t native_window(HWND handle) const override {
    const X11Window* window = find_window(handle);
    return window != nullptr ? window->id : 0;
  }

  std::uint64_t root_window() const override { return connection_.root(); }

 private:
  static std::string hex(std::uint64_t id) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(id));
    return text;
  }

  static HWND refuse_adoption(const std::string& why) {
    report_why("no window adopted: " + why);
    return nullptr;
  }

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

  // Asks a window manager, if there is one, to put the window where the form says, at the
  // form's size and no other: a tiling manager (sway) floats a window of one fixed size where it
  // asked, every time it is mapped.
  void place_hints(::Window id, Rect bounds) const {
    XSizeHints hints{};
    hints.flags = USPosition | USSize | PPosition | PSize | PMinSize | PMaxSize;
    hints.x = bounds.left;
    hints.y = bounds.top;
    hints.width = static_cast<int>(window_side(bounds.width));
    hints.height = static_cast<int>(window_side(bounds.height));
    hints.min_width = hints.max_width = hints.width;
    hints.min_height = hints.max_height = hints.height;
    XSetWMNormalHints(connection_.get(), id, &hints);
  }

  // The class a window manager's rules match the form's own window by.
  void name_class(::Window id) const {
    std::string name = "twirlix";
    XClassHint hint{name.data(), name.data()};
    XSetClassHint(connection_.get(), id, &hint);
  }

  // Reads an adopted window's outer rectangle, its manager's frame included, and whether it is
  // viewable from the server.
  bool query(X11Window& window) const {
    if (!connection_.alive()) return false;
    const std::optional<layer::x11::WindowState> state = frames_.read(window.id);
    if (!state) return false;
    window.bounds = state->bounds;
    window.visible = state->viewable;
    return true;
  }

  // A window manager maps a window when it likes, and may place it anew: until the window is
  // viewable its rectangle is not where it will show.
  void wait_until_viewable(X11Window& window) {
    const auto deadline = std::chrono::steady_clock::now() + settle_timeout;
    while (query(window) && !window.visible && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(settle_poll);
    window.visible = true;
  }

  void show(X11Window& window) {
    if (rootless()) {
      show_unread(window);
      return;
    }
    const bool was_visible = window.visible;
    const Surface before = capture(window.bounds);
    XMapRaised(connection_.get(), window.id);
    window.visible = true;
    if (window.adopted) {
      // Its program paints it when it likes: wait until the screen there has changed (unless
      // it was shown already) and stays still.
      connection_.sync();
      wait_until_viewable(window);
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
    if (rootless()) {
      XUnmapWindow(connection_.get(), window.id);
      window.visible = false;
      connection_.sync();
      pump();
      return;
    }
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

  // Whether a compositing manager draws the screen, asked once a painting.
  bool composited() {
    if (!composited_) composited_ = manager_owns_screen();
    return *composited_;
  }

  bool manager_owns_screen() const {
    if (!connection_.alive()) return false;
    ::Display* display = connection_.get();
    const std::string name = "_NET_WM_CM_S" + std::to_string(connection_.screen());
    return XGetSelectionOwner(display, XInternAtom(display, name.c_str(), False)) != None;
  }

  // Paints through our window, grown to hold `at` when it does not yet; false when no window
  // could be made, and the root is painted instead. The manager shows it at its next repaint:
  // show_painted() waits for that, so that the paints of one frame come on the screen together.
  bool paint_over(const Surface& source, Area from, Area at) {
    if (overlay_ != nullptr && inside(at, overlay_->area())) {
      overlay_->paint(source, from, at.x, at.y);
    } else {
      const Area whole = overlay_ != nullptr ? united(overlay_->area(), at) : at;
      // What the screen shows there now, our window's part included, with the paint on it.
      show_painted();
      Surface content = capture(Rect{whole.x, whole.y, whole.width, whole.height});
      copy_clipped(content, at.x - whole.x, at.y - whole.y, at.width, at.height, source, from.x,
                   from.y);
      // The new window is on the screen before the old one goes: nothing flashes in between.
      auto grown = std::make_unique<layer::x11::OverlayWindow>(connection_, *transfer_,
                                                               in_window_gc_, whole, content);
      if (!grown->shown()) return false;
      overlay_ = std::move(grown);
    }
    unshown_ = true;
    return true;
  }

  // Polls the screen, for a bounded time, until it shows what our window holds.
  void show_painted() const {
    if (!unshown_ || overlay_ == nullptr) return;
    unshown_ = false;
    if (!wait_for_manager_) return;
    const Area area = overlay_->area();
    const auto deadline = std::chrono::steady_clock::now() + shown_timeout;
    while (connection_.alive()) {
      if (capture(Rect{area.x, area.y, area.width, area.height}) == overlay_->content()) return;
      if (std::chrono::steady_clock::now() >= deadline) break;
      std::this_thread::sleep_for(shown_poll);
    }
    wait_for_manager_ = false;
  }

  // Takes our window away; the next painting asks again whether a manager is there. Every
  // change of a window comes through here first, and counts as a change of the screen.
  void end_painting() {
    ++changes_;
    if (translucent_ != nullptr) {
      translucent_.reset();
      connection_.sync();
    }
    if (overlay_ != nullptr) {
      const Area area = overlay_->area();
      overlay_.reset();
      // The manager repaints what was under it at its own time, and a capture in the midst of
      // that can catch pixels it has not painted yet: wait until the rectangle holds still.
      settle_still(Rect{area.x, area.y, area.width, area.height});
    }
    composited_.reset();
    unshown_ = false;
    wait_for_manager_ = true;
  }

  // Polls the screen inside `bounds` until two captures a poll apart are equal, for a bounded
  // time.
  void settle_still(Rect bounds) {
    const auto deadline = std::chrono::steady_clock::now() + settle_timeout;
    Surface last = capture(bounds);
    while (connection_.alive() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(settle_poll);
      Surface now = capture(bounds);
      if (now == last) return;
      last = std::move(now);
    }
  }

  void release_hold() {
    if (!held_) return;
    held_ = false;
    XUngrabServer(connection_.get());
    connection_.sync();
  }

  bool window_manager_runs() const {
    ::Display* display = connection_.get();
    const std::string name = "WM_S" + std::to_string(connection_.screen());
    return XGetSelectionOwner(display, XInternAtom(display, name.c_str(), False)) != None;
  }

  // Whether a viewable window of another program, or another of ours, overlaps `window`.
  bool others_under(const X11Window& window) const {
    ::Display* display = connection_.get();
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    layer::x11::ErrorTrap trap(connection_);
    if (XQueryTree(display, connection_.root(), &root, &parent, &children, &count) == 0)
      return true;
    bool found = false;
    for (unsigned i = 0; i < count && !found; ++i) {
      if (children[i] == window.id) continue;
      XWindowAttributes attributes{};
      if (XGetWindowAttributes(display, children[i], &attributes) == 0 ||
          attributes.map_state != IsViewable)
        continue;
      const int border = attributes.border_width;
      const Rect other{attributes.x, attributes.y, attributes.width + 2 * border,
                       attributes.height + 2 * border};
      found = !layer::is_empty(layer::intersect(other, window.bounds));
    }
    if (children != nullptr) XFree(children);
    return found || trap.failed();
  }

  static bool inside(Area inner, Area outer) {
    return inner.x >= outer.x && inner.y >= outer.y &&
           inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
  }
  static Area united(Area a, Area b) {
    const int left = std::min(a.x, b.x);
    const int top = std::min(a.y, b.y);
    const int right = std::max(a.x + a.width, b.x + b.width);
    const int bottom = std::max(a.y + a.height, b.y + b.height);
    return Area{left, top, right - left, bottom - top};
  }

  // The part `part` of `source` (in its pixels) to the screen, with source's top left at (x, y).
  void write_part(int x, int y, const Surface& source, Rect part) {
    pump();
    ++changes_;
    paint_part(x, y, source, part);
    // The first paint after a closing's hide is its first frame's block. With it on the screen
    // the server goes back to the other clients at once, before anything else can ask them for
    // something (a frame listener on a connection of its own would wait for ever).
    release_hold();
  }

  void paint_part(int x, int y, const Surface& source, Rect part) {
    const std::optional<Area> area = on_screen(x, y, part, source);
    if (!area) return;
    const Area from{static_cast<int>(area->x - std::int64_t{x}),
                    static_cast<int>(area->y - std::int64_t{y}), area->width, area->height};
    if (rootless()) {
      paint_translucent(x, y, source, from, *area);
      return;
    }
    if (composited() && paint_over(source, from, *area)) return;
    transfer_->write(connection_.root(), over_windows_gc_, source, from, area->x, area->y);
    // The first frame is on the screen: let the other clients go at once. A frame listener of
    // the application may talk to the server on a connection of its own, and would wait for
    // ever on a server held until the pause after it.
    if (held_) {
      show_painted();
      release_hold();
    }
  }

  // Where `part` of a picture with its top left at (x, y) lies on the screen, if anywhere.
  std::optional<Area> on_screen(int x, int y, Rect part, const Surface& source) const {
    if (layer::is_empty(part) || part.left < 0 || part.top < 0 ||
        part.left + std::int64_t{part.width} > source.width() ||
        part.top + std::int64_t{part.height} > source.height())
      return std::nullopt;
    const std::int64_t left = std::max<std::int64_t>(std::int64_t{x} + part.left, 0);
    const std::int64_t top = std::max<std::int64_t>(std::int64_t{y} + part.top, 0);
    const std::int64_t right =
        std::min<std::int64_t>(std::int64_t{x} + part.left + part.width, width_);
    const std::int64_t bottom =
        std::min<std::int64_t>(std::int64_t{y} + part.top + part.height, height_);
    if (right <= left || bottom <= top) return std::nullopt;
    return Area{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                static_cast<int>(bottom - top)};
  }

  // Handles what the server has sent: our windows repaint what it uncovered.
  void pump() const {
    ::Display* display = connection_.get();
    while (connection_.alive() && XPending(display) > 0) {
      XEvent event{};
      XNextEvent(display, &event);
      if (event.type != Expose || event.xexpose.count != 0) continue;
      const X11Window* window = by_id(event.xexpose.window);
      if (window != nullptr && window->visible && !window->adopted) {
        paint(*window);
        ++changes_;
      }
    }
  }

  bool rootless() const { return kind_.mode == layer::x11::ServerMode::rootless; }

  // A show on a screen that cannot be read: nothing there to watch, so the window mapped (by its
  // manager, when it has one) and painted is all.
  void show_unread(X11Window& window) {
    const bool was_visible = window.visible;
    XMapRaised(connection_.get(), window.id);
    window.visible = true;
    if (window.adopted) {
      connection_.sync();
      wait_until_viewable(window);
      return;
    }
    if (!was_visible)
      layer::x11::wait_for_window_event(connection_, window.id, MapNotify, settle_timeout);
    paint(window);
    connection_.sync();
  }

  // Whether one visible window the display knows lies over all of `area`.
  bool known_window_covers(Rect area) const {
    return std::any_of(windows_.begin(), windows_.end(), [&](const X11Window& w) {
      return w.visible && !layer::is_empty(area) && area.left >= w.bounds.left &&
             area.top >= w.bounds.top &&
             std::int64_t{area.left} + area.width <= std::int64_t{w.bounds.left} + w.bounds.width &&
             std::int64_t{area.top} + area.height <= std::int64_t{w.bounds.top} + w.bounds.height;
    });
  }

  // The known windows' pixels over the rectangle at (x, y), the lowest first; what none of them
  // covers keeps its bytes.
  void read_known_windows(int x, int y, Surface& target) const {
    std::vector<const X11Window*> shown;
    for (const X11Window& window : windows_) {
      if (window.visible) shown.push_back(&window);
    }
    std::sort(shown.begin(), shown.end(),
              [](const X11Window* a, const X11Window* b) { return a->raised < b->raised; });
    for (const X11Window* window : shown) {
      const Rect part =
          layer::intersect(window->bounds, Rect{x, y, target.width(), target.height()});
      if (layer::is_empty(part)) continue;
      if (!window->adopted) {
        copy_clipped(target, part.left - x, part.top - y, part.width, part.height, window->content,
                     part.left - window->bounds.left, part.top - window->bounds.top);
        continue;
      }
      layer::x11::read_window_pixels(connection_, *window_reader_, window->id,
                                     Area{part.left, part.top, part.width, part.height}, target,
                                     part.left - x, part.top - y);
    }
  }

  // A paint on a screen that cannot be read: into the translucent window, grown to hold `at`
  // when it does not yet, opaque only where the effect marked its picture.
  void paint_translucent(int x, int y, const Surface& source, Area from, Area at) {
    if (translucent_ == nullptr || !inside(at, translucent_->area())) {
      const Area whole = translucent_ != nullptr ? united(translucent_->area(), at) : at;
      // The new window is on the screen before the old one goes: nothing flashes in between.
      auto grown =
          std::make_unique<layer::x11::TranslucentWindow>(connection_, whole, translucent_.get());
      translucent_ = std::move(grown);
      if (!translucent_->shown()) return;
    }
    const bool marked = !coverage_.empty() && x == coverage_left_ && y == coverage_top_ &&
                        source.width() == coverage_.width() &&
                        source.height() == coverage_.height();
    translucent_->paint(source, from, at.x, at.y, marked ? &coverage_ : nullptr);
  }

  X11Connection connection_;
  layer::x11::WindowFrames frames_;
  std::unique_ptr<layer::x11::ScreenTransfer> transfer_;
  GC over_windows_gc_ = nullptr;
  GC in_window_gc_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  std::vector<X11Window> windows_;
  std::optional<layer::x11::RootBackground> background_;
  // The painting on the screen under way: whether a manager draws the screen, and our window.
  std::optional<bool> composited_;
  std::unique_ptr<layer::x11::OverlayWindow> overlay_;
  // The server's kind, and what serves a screen that cannot be read.
  layer::x11::ServerKind kind_;
  std::unique_ptr<layer::x11::ScreenTransfer> window_reader_;
  std::unique_ptr<layer::x11::TranslucentWindow> translucent_;
  Surface coverage_;  // the marks of the block painted next at their place, or empty
  int coverage_left_ = 0;
  int coverage_top_ = 0;
  std::uint64_t raised_ = 0;
  mutable bool unshown_ = false;  // painted into our window since the screen last showed it
  mutable bool wait_for_manager_ = true;
  // The server held from other clients between a closing's hide and its first frame.
  bool held_ = false;
  // Every change of the screen we make or see, from a count no other display passes through.
  mutable std::uint64_t changes_ = layer::first_change_count();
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

// The options name the server; a program passes $DISPLAY when it is given none.
std::unique_ptr<Display> make(const DisplayRequest& request) {
  if (request.options.empty()) throw X11Error("no X server named, and DISPLAY is not set");
  return make_x11_display(X11Options{request.options});
}

}  // namespace platform::layer::x11
