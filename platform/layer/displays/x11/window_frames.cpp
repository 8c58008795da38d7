#include "platform/layer/displays/x11/window_frames.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace platform::layer::x11 {
namespace {

// How long a manager that offers to estimate a frame gets to answer; without an answer the
// window is taken as it stands.
constexpr auto estimate_timeout = std::chrono::milliseconds(200);
constexpr auto estimate_poll = std::chrono::milliseconds(1);

// A property of 32-bit items, as Xlib hands them over (in longs).
class LongProperty {
 public:
  // Asks for at most 1024 items. A missing property or one of another type or format ends with
  // size() 0, and operator[] checks nothing, so callers must test size() first.
  LongProperty(::Display* display, ::Window window, Atom name, Atom type) {
    Atom actual_type = 0;
    int format = 0;
    unsigned long after = 0;
    if (XGetWindowProperty(display, window, name, 0, 1024, False, type, &actual_type, &format,
                           &count_, &after, &data_) != Success ||
        actual_type != type || format != 32) {
      count_ = 0;
    }
  }
  // Tested by pointer, not by count: Xlib can hand over a buffer that holds no items.
  ~LongProperty() {
    if (data_ != nullptr) XFree(data_);
  }
  LongProperty(const LongProperty&) = delete;
  LongProperty& operator=(const LongProperty&) = delete;

  unsigned long size() const { return count_; }
  long operator[](unsigned long i) const { return reinterpret_cast<const long*>(data_)[i]; }

 private:
  unsigned char* data_ = nullptr;
  unsigned long count_ = 0;
};

// A side of a frame: a hostile property could say anything, and no frame is that wide.
int side(long value) {
  // Out-of-range values become 0 instead of being clamped: 30 stays 30, while -1 and 5000 both
  // give 0. The test comes before the cast, so a 64-bit long cannot wrap into a plausible int.
  constexpr long widest = 4096;
  return value < 0 || value > widest ? 0 : static_cast<int>(value);
}

}  // namespace

WindowFrames::WindowFrames(const X11Connection& connection) : connection_(connection) {
  ::Display* display = connection.get();
  frame_extents_ = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
  gtk_frame_extents_ = XInternAtom(display, "_GTK_FRAME_EXTENTS", False);
  wm_state_ = XInternAtom(display, "WM_STATE", False);
  motif_hints_ = XInternAtom(display, "_MOTIF_WM_HINTS", False);
  request_frame_extents_ = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
  supported_ = XInternAtom(display, "_NET_SUPPORTED", False);
  const std::string selection = "WM_S" + std::to_string(connection.screen());
  manager_selection_ = XInternAtom(display, selection.c_str(), False);
}

std::optional<WindowState> WindowFrames::read(::Window window) const {
  std::optional<Client> found = client(window);
  if (!found) return std::nullopt;
  found->outer = inside_margins(found->outer, invisible_margins(window));
  WindowState state{found->outer, found->viewable};
  if (found->top_level != window) {
    if (const std::optional<FrameExtents> set = extents(window)) {
      state.bounds = frame_around(found->outer, *set);
    } else if (const std::optional<Rect> frame = frame_window(found->top_level)) {
      state.bounds = *frame;
    }
  } else if (found->viewable) {
    // A manager that draws its frames without reparenting still says how wide they are.
    if (const std::optional<FrameExtents> set = extents(window))
      state.bounds = frame_around(found->outer, *set);
  } else {
    state.bounds =
        frame_to_come(found->outer, extents_to_come(window), gravity(window), found->border);
  }
  return state;
}

void WindowFrames::move(::Window window, Rect frame) const {
  std::optional<Client> found = client(window);
  if (!found) return;
  // The frame is placed around the client's visible part; its invisible margins go around that.
  const FrameExtents margins = invisible_margins(window);
  found->outer = inside_margins(found->outer, margins);
  FrameExtents around;
  if (found->top_level != window || found->viewable) {
    const std::optional<WindowState> now = read(window);
    if (now) {
      around = FrameExtents{
          found->outer.left - now->bounds.left,
          now->bounds.left + now->bounds.width - found->outer.left - found->outer.width,
          found->outer.top - now->bounds.top,
          now->bounds.top + now->bounds.height - found->outer.top - found->outer.height};
    }
  } else {
    around = extents_to_come(window);
  }
  const Rect outer =
      frame_around(client_for_frame(frame, around, gravity(window), found->border), margins);
  const int border = found->border;
  XMoveResizeWindow(connection_.get(), window, outer.left, outer.top,
                    static_cast<unsigned>(std::max(outer.width - 2 * border, 1)),
                    static_cast<unsigned>(std::max(outer.height - 2 * border, 1)));
}

std::optional<WindowFrames::Client> WindowFrames::client(::Window window) const {
  ::Display* display = connection_.get();
  const ::Window root = connection_.root();
  if (window == root) return std::nullopt;
  // The window belongs to another program and can vanish between any two of these requests.
  ErrorTrap trap(connection_);
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) == 0 || trap.failed()) return std::nullopt;
  int x = 0, y = 0;
  ::Window child = 0;
  XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child);
  if (trap.failed()) return std::nullopt;
  Client found;
  const int border = attributes.border_width;
  // Translating (0, 0) gives the corner inside the border. With a border of 2, an inner corner at
  // (102, 52) and a width of 800 become an outer left of 100, top of 50 and width of 804.
  found.outer =
      Rect{x - border, y - border, attributes.width + 2 * border, attributes.height + 2 * border};
  found.border = border;
  found.viewable = attributes.map_state == IsViewable;
  // Up to the child of the root: a reparenting manager's frame, or the window itself.
  found.top_level = window;
  for (::Window at = window;;) {
    ::Window tree_root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, at, &tree_root, &parent, &children, &count) == 0) break;
    // Only the parent matters here, but Xlib allocates the list of children anyway.
    if (children != nullptr) XFree(children);
    if (parent == 0 || parent == root) {
      found.top_level = at;
      break;
    }
    at = parent;
  }
  if (trap.failed()) return std::nullopt;
  return found;
}

std::optional<::Window> WindowFrames::top_level_client(::Window window) const {
  ::Display* display = connection_.get();
  const ::Window root = connection_.root();
  if (window == root) return std::nullopt;
  ErrorTrap trap(connection_);
  std::vector<::Window> chain;  // the window, then its ancestors up to the child of the root
  for (::Window at = window; at != 0 && at != root;) {
    chain.push_back(at);
    ::Window tree_root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, at, &tree_root, &parent, &children, &count) == 0) return std::nullopt;
    if (children != nullptr) XFree(children);
    at = parent;
  }
  if (trap.failed() || chain.empty()) return std::nullopt;
  for (const Atom mark : {wm_state_, XA_WM_CLASS}) {
    for (const ::Window candidate : chain) {
      if (has_property(candidate, mark)) return candidate;
    }
  }
  return chain.back();
}

// A client that asks its manager for no decorations, as one drawing its own frame does
// (_MOTIF_WM_HINTS: flags, functions, decorations, ...; the decorations count when flag 2 is set).
bool WindowFrames::draws_own_frame(::Window window) const {
  const LongProperty hints(connection_.get(), window, motif_hints_, motif_hints_);
  constexpr long decorations_flag = 2;
  return hints.size() >= 3 && (hints[0] & decorations_flag) != 0 && hints[2] == 0;
}

bool WindowFrames::has_property(::Window window, Atom name) const {
  ErrorTrap trap(connection_);
  Atom actual_type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const bool read =
      XGetWindowProperty(connection_.get(), window, name, 0, 0, False, AnyPropertyType,
                         &actual_type, &format, &count, &after, &data) == Success;
  if (data != nullptr) XFree(data);
  return read && !trap.failed() && actual_type != None;
}

// What a client drawing its own frame leaves invisible around it, as it says; none when it
// says nothing, or more than its window could hold.
FrameExtents WindowFrames::invisible_margins(::Window window) const {
  const LongProperty property(connection_.get(), window, gtk_frame_extents_, XA_CARDINAL);
  if (property.size() < 4) return FrameExtents{};
  return FrameExtents{side(property[0]), side(property[1]), side(property[2]), side(property[3])};
}

std::optional<FrameExtents> WindowFrames::extents(::Window window) const {
  const LongProperty property(connection_.get(), window, frame_extents_, XA_CARDINAL);
  if (property.size() < 4) return std::nullopt;
  return FrameExtents{side(property[0]), side(property[1]), side(property[2]), side(property[3])};
}

// The frame the manager will add: as set, or estimated by the manager on our asking.
FrameExtents WindowFrames::extents_to_come(::Window window) const {
  const std::optional<FrameExtents> set = extents(window);
  if (set && !set->empty()) return *set;
  // A manager asked about a client that draws its own frame may answer with the frame it would
  // draw around an ordinary one (xfwm4 does): such a client gets none.
  if (!manager_estimates_frames() || draws_own_frame(window)) return set.value_or(FrameExtents{});
  ::Display* display = connection_.get();
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.override_redirect)
    return set.value_or(FrameExtents{});
  ErrorTrap trap(connection_);
  XSelectInput(display, window, PropertyChangeMask);
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = window;
  request.xclient.message_type = request_frame_extents_;
  request.xclient.format = 32;
  XSendEvent(display, connection_.root(), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &request);
  XFlush(display);
  const auto deadline = std::chrono::steady_clock::now() + estimate_timeout;
  bool answered = false;
  while (!answered && connection_.alive() && std::chrono::steady_clock::now() < deadline) {
    XEvent event{};
    while (XCheckTypedWindowEvent(display, window, PropertyNotify, &event)) {
      if (event.xproperty.atom == frame_extents_) answered = true;
    }
    if (!answered) std::this_thread::sleep_for(estimate_poll);
  }
  XSelectInput(display, window, NoEventMask);
  if (trap.failed()) return FrameExtents{};
  return extents(window).value_or(FrameExtents{});
}

std::optional<Rect> WindowFrames::frame_window(::Window top_level) const {
  ErrorTrap trap(connection_);
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(connection_.get(), top_level, &attributes) == 0 || trap.failed())
    return std::nullopt;
  // The position is relative to the parent, here the root, and already names the border's outer
  // corner, so unlike in client() only the size needs the border added.
  const int border = attributes.border_width;
  return Rect{attributes.x, attributes.y, attributes.width + 2 * border,
              attributes.height + 2 * border};
}

int WindowFrames::gravity(::Window window) const {
  XSizeHints hints{};
  long supplied = 0;
  if (XGetWMNormalHints(connection_.get(), window, &hints, &supplied) == 0) return NorthWestGravity;
  // win_gravity means something only when its flag is set; north-west is the default gravity for
  // windows that name none.
  return (hints.flags & PWinGravity) != 0 ? hints.win_gravity : NorthWestGravity;
}

// A running manager that says it estimates frames for windows it has not mapped yet.
bool WindowFrames::manager_estimates_frames() const {
  ::Display* display = connection_.get();
  // The root's property can outlast the manager that wrote it, so a live selection owner is
  // required first.
  if (XGetSelectionOwner(display, manager_selection_) == 0) return false;
  const LongProperty supported(display, connection_.root(), supported_, XA_ATOM);
  for (unsigned long i = 0; i < supported.size(); ++i) {
    if (static_cast<Atom>(supported[i]) == request_frame_extents_) return true;
  }
  return false;
}

}  // namespace platform::layer::x11
