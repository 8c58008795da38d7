// Another program's window adopted by the X11 display, on a bare server and under a reparenting
// window manager (openbox, xfwm4): its rectangle is read from the server at every ask, frame
// included, also when the window manager places it on mapping and when its program moves it, shown
// or hidden. The other program here is a tiny client on a connection of the test's own.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/why_report.h"
#include "platform/x11_display.h"
#include "tests/support/test_names.h"
#include "tests/support/x_server.h"

namespace platform {
namespace {

using test_support::XServer;
using test_support::XServerOptions;

// The other program: one window, made unmapped, with a name and the position hints it asks for.
class TinyClient {
 public:
  TinyClient(const std::string& display, Rect bounds) : connection_(XOpenDisplay(display.c_str())) {
    if (connection_ == nullptr) return;
    XSetWindowAttributes attributes{};
    attributes.background_pixel = 0x3060c0;
    window_ =
        XCreateWindow(connection_, DefaultRootWindow(connection_), bounds.left, bounds.top,
                      static_cast<unsigned>(bounds.width), static_cast<unsigned>(bounds.height), 0,
                      CopyFromParent, InputOutput, CopyFromParent, CWBackPixel, &attributes);
    XStoreName(connection_, window_, "tiny");
    XSync(connection_, False);
  }
  ~TinyClient() {
    if (connection_ != nullptr) XCloseDisplay(connection_);
  }
  TinyClient(const TinyClient&) = delete;
  TinyClient& operator=(const TinyClient&) = delete;

  bool made() const { return window_ != 0; }
  ::Display* connection() const { return connection_; }
  // A window inside it, as a toolkit that draws in a window of its own within its top-level
  // makes one (Tk gives out that one's id).
  ::Window add_child(Rect bounds) {
    const ::Window child = XCreateSimpleWindow(
        connection_, window_, bounds.left, bounds.top, static_cast<unsigned>(bounds.width),
        static_cast<unsigned>(bounds.height), 0, 0, 0x30c060);
    XMapWindow(connection_, child);
    XSync(connection_, False);
    return child;
  }
  // Says, as GTK does for the shadow it draws around its own frame, how much of the window on
  // each side the screen does not show.
  void set_invisible_margins(long left, long right, long top, long bottom) {
    const long margins[4] = {left, right, top, bottom};
    XChangeProperty(connection_, window_, XInternAtom(connection_, "_GTK_FRAME_EXTENTS", False),
                    XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(margins), 4);
    XSync(connection_, False);
  }
  // Asks its manager for no decorations, as a toolkit drawing its own frame does.
  void ask_no_decorations() {
    const long hints[5] = {2, 0, 0, 0, 0};  // flags: decorations; decorations: none
    const Atom name = XInternAtom(connection_, "_MOTIF_WM_HINTS", False);
    XChangeProperty(connection_, window_, name, name, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(hints), 5);
    XSync(connection_, False);
  }
  void destroy() {
    XDestroyWindow(connection_, window_);
    XSync(connection_, False);
  }
  ::Window window() const { return window_; }
  void map() {
    XMapWindow(connection_, window_);
    XSync(connection_, False);
  }
  // Moves its window as a program that places it does: with the position as the user's own.
  void move(int left, int top) {
    XSizeHints hints{};
    hints.flags = USPosition;
    hints.x = left;
    hints.y = top;
    XSetWMNormalHints(connection_, window_, &hints);
    XMoveWindow(connection_, window_, left, top);
    XSync(connection_, False);
  }
  // Unmapped and given back to the root by its manager, if it has one.
  bool withdrawn() const {
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(connection_, window_, &root, &parent, &children, &count) == 0) return false;
    if (children != nullptr) XFree(children);
    XWindowAttributes attributes{};
    XGetWindowAttributes(connection_, window_, &attributes);
    return parent == root && attributes.map_state == IsUnmapped;
  }
  // What the screen shows of it, read as xwininfo would: the child of the root that holds it
  // (a manager's frame, or the window itself) and its rectangle, border included.
  Rect on_screen() const {
    ::Window at = window_;
    for (;;) {
      ::Window root = 0, parent = 0;
      ::Window* children = nullptr;
      unsigned count = 0;
      if (XQueryTree(connection_, at, &root, &parent, &children, &count) == 0) return Rect{};
      if (children != nullptr) XFree(children);
      if (parent == root) break;
      at = parent;
    }
    XWindowAttributes attributes{};
    XGetWindowAttributes(connection_, at, &attributes);
    const int border = attributes.border_width;
    return Rect{attributes.x, attributes.y, attributes.width + 2 * border,
                attributes.height + 2 * border};
  }

 private:
  ::Display* connection_ = nullptr;
  ::Window window_ = 0;
};

// Polls until `done` holds or a second has passed: a manager acts on its own time.
bool eventually(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

struct Desktop {
  const char* name;
  std::vector<std::string> window_manager;  // its command; none for a bare server
  friend void PrintTo(const Desktop& desktop, std::ostream* out) { *out << desktop.name; }
};

class AdoptedWindowTest : public testing::TestWithParam<Desktop> {
 protected:
  void SetUp() override {
    server_ = std::make_unique<XServer>(XServerOptions{640, 480, true});
    X_SERVER_OR_SKIP(*server_);
    if (framed()) {
      // In a group of its own, which ends whole: xfwm4 comes with a session bus.
      manager_ = server_->run(GetParam().window_manager, true);
      if (manager_.pid() <= 0 || !test_support::wait_for_window_manager(server_->display())) {
        if (test_support::x_server_required()) FAIL() << GetParam().name << " did not come up";
        GTEST_SKIP() << "no " << GetParam().name << " for this test (is it installed?)";
      }
    }
    display_ = make_x11_display(X11Options{server_->display()});
    client_ = std::make_unique<TinyClient>(server_->display(), Rect{0, 0, 120, 80});
    ASSERT_TRUE(client_->made());
  }

  bool framed() const { return !GetParam().window_manager.empty(); }

  std::unique_ptr<XServer> server_;
  test_support::ChildProcess manager_;
  std::unique_ptr<X11Display> display_;
  std::unique_ptr<TinyClient> client_;
};

TEST_P(AdoptedWindowTest, AdoptedBeforeItsManagerPlacesItTheRectangleIsWhereItShows) {
  const HWND window = display_->adopt_window(client_->window());
  ASSERT_NE(window, nullptr);
  const Rect before = display_->window_bounds(window);
  EXPECT_FALSE(display_->window_visible(window));
  client_->map();
  ASSERT_TRUE(eventually([&] { return display_->window_visible(window); }));
  ASSERT_TRUE(eventually([&] { return display_->window_bounds(window) == client_->on_screen(); }))
      << "read " << display_->window_bounds(window).left << ","
      << display_->window_bounds(window).top << " but shown at " << client_->on_screen().left << ","
      << client_->on_screen().top;
  const Rect shown = display_->window_bounds(window);
  // The frame the manager was asked about before mapping is the one it put around the window.
  EXPECT_EQ(before.width, shown.width);
  EXPECT_EQ(before.height, shown.height);
  if (framed()) {
    EXPECT_GT(shown.width * shown.height, 120 * 80) << "no frame around the window";
    EXPECT_NE(shown, before) << "the manager placed it where it was made";
  } else {
    EXPECT_EQ(shown, (Rect{0, 0, 120, 80}));
  }
}

TEST_P(AdoptedWindowTest, AWindowItsProgramMovesIsReadWhereItIsShownOrHidden) {
  const HWND window = display_->adopt_window(client_->window());
  ASSERT_NE(window, nullptr);
  client_->move(40, 30);
  client_->map();
  ASSERT_TRUE(eventually([&] { return display_->window_visible(window); }));
  ASSERT_TRUE(eventually([&] { return display_->window_bounds(window) == client_->on_screen(); }));
  EXPECT_EQ(display_->window_bounds(window).left, 40);
  EXPECT_EQ(display_->window_bounds(window).top, 30);

  client_->move(300, 200);  // while shown
  ASSERT_TRUE(eventually([&] { return display_->window_bounds(window).left == 300; }));
  EXPECT_EQ(display_->window_bounds(window), client_->on_screen());

  display_->show_window(window, false);
  EXPECT_FALSE(display_->window_visible(window));
  // A move while the manager still holds the window would be its business, not the program's.
  ASSERT_TRUE(eventually([&] { return client_->withdrawn(); }));
  client_->move(150, 90);  // while hidden: it is to show there
  ASSERT_TRUE(eventually([&] { return display_->window_bounds(window).left == 150; }));
  const Rect to_come = display_->window_bounds(window);
  EXPECT_EQ(to_come.left, 150);
  EXPECT_EQ(to_come.top, 90);
  display_->show_window(window, true);
  EXPECT_TRUE(display_->window_visible(window));
  ASSERT_TRUE(eventually([&] { return display_->window_bounds(window) == client_->on_screen(); }));
  EXPECT_EQ(display_->window_bounds(window), to_come);
}

TEST_P(AdoptedWindowTest, TheRootWindowIsNoWindowToAdopt) {
  clear_last_why();
  EXPECT_EQ(display_->adopt_window(display_->root_window()), nullptr);
  EXPECT_TRUE(display_->connected());
  EXPECT_NE(last_why().find("is the screen's root window"), std::string::npos) << last_why();
  EXPECT_EQ(display_->adopt_window(0x7ffffff0), nullptr);
  EXPECT_NE(last_why().find("the X server has no window"), std::string::npos) << last_why();
}

// A window inside a program's top-level one is not what shows and hides: its top-level is.
TEST_P(AdoptedWindowTest, AWindowInsideATopLevelOneAdoptsTheTopLevel) {
  const ::Window inner = client_->add_child(Rect{5, 5, 60, 40});
  clear_last_why();
  const HWND window = display_->adopt_window(inner);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(display_->native_window(window), client_->window());
  EXPECT_NE(last_why().find("which the form adopts instead"), std::string::npos) << last_why();
  EXPECT_EQ(display_->adopt_window(client_->window()), window) << "the same window, adopted once";
  client_->map();
  ASSERT_TRUE(eventually([&] { return display_->window_visible(window); }));
  ASSERT_TRUE(eventually([&] { return display_->window_bounds(window) == client_->on_screen(); }));
}

// A client drawing its own shadow shows less than its window: the rectangle is what shows,
// hidden and shown alike.
TEST_P(AdoptedWindowTest, InvisibleMarginsAClientDeclaresAreTakenOff) {
  client_->set_invisible_margins(10, 12, 6, 20);
  const HWND window = display_->adopt_window(client_->window());
  ASSERT_NE(window, nullptr);
  const Rect hidden = display_->window_bounds(window);
  if (!framed()) {
    EXPECT_EQ(hidden, (Rect{10, 6, 120 - 22, 80 - 26}));
  }
  client_->map();
  ASSERT_TRUE(eventually([&] { return display_->window_visible(window); }));
  ASSERT_TRUE(eventually([&] {
    const Rect now = display_->window_bounds(window);
    return now.width == hidden.width && now.height == hidden.height;
  })) << "its size changed as it showed";
  if (!framed()) {
    const Rect outer = client_->on_screen();
    EXPECT_EQ(display_->window_bounds(window),
              (Rect{outer.left + 10, outer.top + 6, 120 - 22, 80 - 26}));
  }
}

// A manager asked what frame it will put around a window may answer with an ordinary one even
// for a window that asked for none: such a window is taken as it is, hidden as shown.
TEST_P(AdoptedWindowTest, AWindowThatDrawsItsOwnFrameGetsNoneToCome) {
  client_->ask_no_decorations();
  client_->move(50, 40);
  const HWND window = display_->adopt_window(client_->window());
  ASSERT_NE(window, nullptr);
  // A manager is asked to move even a window it does not manage yet, and moves it in its own time.
  EXPECT_TRUE(eventually([&] {
    return display_->window_bounds(window) == Rect{50, 40, 120, 80};
  })) << "hidden, the window is where it asked to be, with no frame";
  client_->map();
  ASSERT_TRUE(eventually([&] { return display_->window_visible(window); }));
  ASSERT_TRUE(eventually([&] { return display_->window_bounds(window) == client_->on_screen(); }));
  EXPECT_EQ(display_->window_bounds(window).width, 120);
  EXPECT_EQ(display_->window_bounds(window).height, 80);
}

TEST_P(AdoptedWindowTest, AWindowDestroyedUnderTheFormIsReadAsGone) {
  const HWND window = display_->adopt_window(client_->window());
  ASSERT_NE(window, nullptr);
  client_->destroy();
  EXPECT_EQ(display_->window_bounds(window), Rect{});
  EXPECT_FALSE(display_->window_visible(window));
  display_->show_window(window, true);  // an X error, caught
  EXPECT_TRUE(display_->connected());
}

INSTANTIATE_TEST_SUITE_P(Desktops, AdoptedWindowTest,
                         testing::Values(Desktop{"Bare", {}},
                                         Desktop{"Openbox", {"openbox", "--sm-disable"}},
                                         // Its own session bus for its settings; no
                                         // accessibility bus, which would outlive it.
                                         Desktop{"Xfwm4",
                                                 {"env", "NO_AT_BRIDGE=1", "dbus-run-session", "--",
                                                  "xfwm4", "--compositor=off", "--replace"}}),
                         twirlix_test::NameFromPrintTo());

}  // namespace
}  // namespace platform
