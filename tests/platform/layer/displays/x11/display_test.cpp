// The X11 display on a private Xvfb, once with MIT-SHM and once on a server without it (as a
// remote one is), so both screen transfers are tested: what painting on the screen shows, what
// capturing reads, real windows shown and hidden, another program's window adopted, and a server
// that refuses or dies.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/layer.h"
#include "platform/win32.h"
#include "platform/x11_display.h"
#include "tests/support/test_names.h"
#include "tests/support/x_server.h"

namespace platform {
namespace {

using test_support::XServer;
using test_support::XServerOptions;

// The rectangles and expected clippings in the tests below are worked out against this 96 × 64
// screen. Another size changes which parts fall off its edges, so those numbers have to change
// with it.
constexpr int screen_width = 96;
constexpr int screen_height = 64;

// Distinct in every channel and asymmetric, so a mirror, a shift or swapped channels show.
Surface pattern(int width, int height, int seed) {
  Surface s(width, height);
  // The channels wrap at 256: with seed 1, column 40 gives red 281, stored as 25. Because 7 and 13
  // are odd, red still differs between any two columns and green between any two rows, up to 256
  // of each.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      s.set_pixel(x, y,
                  Color{static_cast<std::uint8_t>(x * 7 + seed),
                        static_cast<std::uint8_t>(y * 13 + seed * 3),
                        static_cast<std::uint8_t>(x + y * 5 + seed * 11)});
  return s;
}

Surface solid(int width, int height, Color color) {
  Surface s(width, height);
  s.fill(color);
  return s;
}

// Cuts the expected piece out of a surface in memory; screen_part takes the same rectangle from
// the server, so a test can compare the two directly.
Surface part_of(const Surface& whole, int x, int y, int width, int height) {
  Surface part(width, height);
  copy_clipped(part, 0, 0, width, height, whole, x, y);
  return part;
}

// Reading leaves the bytes of off-screen pixels alone, so callers pass rectangles that lie wholly
// on the screen. One that crossed an edge would compare pixels nobody had read.
Surface screen_part(const Display& display, int x, int y, int width, int height) {
  Surface part(width, height);
  display.read(x, y, part);
  return part;
}

// One way of running the suite. The flag sets up the server and is also the answer expected from
// the display, and PrintTo supplies the name that appears in the test's own name.
struct Transfer {
  const char* name;
  bool shared_memory;
  friend void PrintTo(const Transfer& transfer, std::ostream* out) { *out << transfer.name; }
};

class X11DisplayTest : public testing::TestWithParam<Transfer> {
 protected:
  void SetUp() override {
    server_ = std::make_unique<XServer>(
        XServerOptions{screen_width, screen_height, GetParam().shared_memory});
    X_SERVER_OR_SKIP(*server_);
    display_ = make_x11_display(X11Options{server_->display()});
    // The desktop is painted with a known pattern and kept as a copy, so a test can tell exactly
    // which pixels a window or a paint changed and whether they came back.
    desktop_ = pattern(screen_width, screen_height, 1);
    display_->set_desktop(desktop_);
  }

  X11Display& display() { return *display_; }

  // Members are destroyed in reverse order, so the display closes its connection while its server
  // is still there. Keep the server declared first.
  std::unique_ptr<XServer> server_;
  std::unique_ptr<X11Display> display_;
  Surface desktop_;
};

TEST_P(X11DisplayTest, UsesTheTransferTheServerOffers) {
  EXPECT_EQ(display().shared_memory(), GetParam().shared_memory);
  EXPECT_EQ(display().width(), screen_width);
  EXPECT_EQ(display().height(), screen_height);
  EXPECT_TRUE(display().connected());
}

TEST_P(X11DisplayTest, CapturingReadsTheDesktopSetOnTheRoot) {
  EXPECT_EQ(display().snapshot(), desktop_);
}

TEST_P(X11DisplayTest, PaintPutOnTheScreenReadsBackAndIsClippedAtItsEdges) {
  // 30 × 20 at (80, -5): its right and top parts fall off the screen.
  const Surface paint = pattern(30, 20, 5);
  // Columns 80 to 95 and rows 0 to 14 are on the screen, so 16 × 15 pixels of the paint show,
  // starting at its row 5.
  display().write(80, -5, paint);
  Surface expected = desktop_;
  copy_clipped(expected, 80, -5, 30, 20, paint, 0, 0);
  EXPECT_EQ(display().snapshot(), expected);

  // Capturing past the edge leaves the target's bytes there as they were.
  Surface target = solid(30, 20, Color{1, 2, 3});
  display().read(80, -5, target);
  Surface wanted = solid(30, 20, Color{1, 2, 3});
  // Row 5 of the target is row 0 of the screen. The 16 × 15 pixels from (0, 5) come back as
  // painted, while the top 5 rows and the right 14 columns keep the fill colour.
  copy_clipped(wanted, 0, 5, 16, 15, paint, 0, 5);
  EXPECT_EQ(target, wanted);
}

TEST_P(X11DisplayTest, AWindowShowsItsContentAndHidingShowsWhatLayBehind) {
  const Rect bounds{10, 6, 41, 27};
  const Surface content = pattern(bounds.width, bounds.height, 9);
  const HWND window = display().create_window(bounds);
  ASSERT_NE(window, nullptr);
  // Content given to a hidden window is kept for when it shows. The snapshot below must still be
  // the bare desktop.
  display().set_window_content(window, content);
  EXPECT_FALSE(display().window_visible(window));
  EXPECT_EQ(display().snapshot(), desktop_);

  display().show_window(window, true);
  EXPECT_TRUE(display().window_visible(window));
  // The capture follows at once, without polling, so show_window may return only when the content
  // is on the screen.
  EXPECT_EQ(screen_part(display(), 10, 6, 41, 27), content);
  // A real top-level window: a child of the root, at the bounds, as another client sees it.
  ::Display* other = XOpenDisplay(server_->display().c_str());
  ASSERT_NE(other, nullptr);
  ::Window root = 0;
  int x = 0, y = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  // XGetGeometry gives a position relative to the parent and a size without the border. The result
  // equals the screen rectangle only because the parent is the root and the border is 0, which is
  // why both are checked too.
  XGetGeometry(other, static_cast<::Window>(display().native_window(window)), &root, &x, &y, &width,
               &height, &border, &depth);
  ::Window parent = 0;
  ::Window* children = nullptr;
  unsigned count = 0;
  XQueryTree(other, static_cast<::Window>(display().native_window(window)), &root, &parent,
             &children, &count);
  if (children != nullptr) XFree(children);
  EXPECT_EQ(parent, DefaultRootWindow(other));
  EXPECT_EQ((Rect{x, y, static_cast<int>(width), static_cast<int>(height)}), bounds);
  EXPECT_EQ(border, 0u);
  XCloseDisplay(other);

  display().show_window(window, false);
  EXPECT_FALSE(display().window_visible(window));
  EXPECT_EQ(display().snapshot(), desktop_);
  display().destroy_window(window);
}

// Another client looking at a form's rectangle while a closing hides the form and paints its
// first frame sees the form, then the frame: the screen between the two is held from it.
TEST_P(X11DisplayTest, AClosingsHideAndFirstFrameShowNothingBetweenToAnotherClient) {
  const Rect bounds{20, 10, 60, 40};
  const Color form{200, 30, 30}, frame{30, 200, 30};
  const HWND window = display().create_window(bounds);
  ASSERT_NE(window, nullptr);
  display().set_window_content(window, solid(bounds.width, bounds.height, form));
  display().show_window(window, true);

  ::Display* other = XOpenDisplay(server_->display().c_str());
  ASSERT_NE(other, nullptr);
  std::atomic<bool> done{false};
  // The looker thread alone appends to this until it is joined, and the test reads it only
  // afterwards, so it needs no lock.
  std::vector<unsigned long> seen;  // each pixel value the other client saw, once a change
  // The looker samples one pixel, (50, 30), in the middle of the form, over a connection that only
  // it uses while it runs. The connection is closed after the join, as a request on a closed one
  // would be invalid.
  std::thread looker([&] {
    while (!done) {
      XImage* image = XGetImage(other, DefaultRootWindow(other), bounds.left + 30, bounds.top + 20,
                                1, 1, AllPlanes, ZPixmap);
      // Only the low 24 bits, the colour, are compared, so a difference in the unused high bits
      // cannot count as a change.
      const unsigned long pixel = XGetPixel(image, 0, 0) & 0xffffff;
      XDestroyImage(image);
      // Repeats are dropped: form, form, frame, frame leaves two entries. A glimpse of the desktop
      // between them would make a third and fail the size check.
      if (seen.empty() || seen.back() != pixel) seen.push_back(pixel);
    }
  });
  // Gives the looker time to see the form at least once. Without this pause the list could start
  // with the frame and hold one entry.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  // The hold has to come before the hide. The other way round, the looker could sample the
  // uncovered desktop between the two calls.
  display().hold_screen_until_painted(window);
  display().show_window(window, false);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));  // as Rotate_Closes pauses
  Surface behind(bounds.width, bounds.height);
  // The hold applies to other clients only: this display's own capture must already see the
  // desktop behind the hidden form.
  display().read(bounds.left, bounds.top, behind);  // what the closing captures
  EXPECT_EQ(behind, part_of(desktop_, bounds.left, bounds.top, bounds.width, bounds.height));
  display().write(bounds.left, bounds.top, solid(bounds.width, bounds.height, frame));
  // The frame has to be sampled before the looker is told to stop, or its colour would be missing
  // from the list.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  done = true;
  looker.join();
  XCloseDisplay(other);
  EXPECT_EQ(seen.size(), 2u) << "the form, then the frame, and nothing between";
  display().screen_released();
  display().destroy_window(window);
}

TEST_P(X11DisplayTest, PaintOnTheScreenLiesOverWindowsUntilTheyRepaint) {
  const Rect bounds{4, 4, 40, 30};
  const Surface content = pattern(bounds.width, bounds.height, 2);
  const HWND window = display().create_window(bounds);
  display().set_window_content(window, content);
  display().show_window(window, true);

  const Surface paint = solid(20, 10, Color{0x10, 0x20, 0x30});
  // The paint covers columns 14 to 33 and rows 9 to 18, wholly inside the window, so every pixel
  // read back tests paint lying over a window.
  display().write(14, 9, paint);
  EXPECT_EQ(screen_part(display(), 14, 9, 20, 10), paint);

  // The content is the same as before, yet it must be drawn again. Skipping an unchanged surface
  // would leave the paint standing on the window.
  display().set_window_content(window, content);  // the window repaints
  EXPECT_EQ(screen_part(display(), 4, 4, 40, 30), content);
  display().destroy_window(window);
}

TEST_P(X11DisplayTest, AWindowRepaintsWhatAnotherProgramsWindowUncovered) {
  const Rect bounds{10, 6, 41, 27};
  const Surface content = pattern(bounds.width, bounds.height, 9);
  const HWND window = display().create_window(bounds);
  display().set_window_content(window, content);
  display().show_window(window, true);

  // Another client's window comes over the form and goes again.
  ::Display* other = XOpenDisplay(server_->display().c_str());
  ASSERT_NE(other, nullptr);
  XSetWindowAttributes attributes{};
  // A window with override_redirect set is left alone by window managers, so it maps exactly where
  // it is put. The mask passed to XCreateWindow must name each attribute set here, or the server
  // ignores it.
  attributes.override_redirect = True;
  attributes.background_pixel = 0x00FF00;
  const ::Window cover =
      XCreateWindow(other, DefaultRootWindow(other), 0, 0, 30, 20, 0, CopyFromParent, InputOutput,
                    CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(other, cover);
  // Requests on two connections have no order between them. Each XSync waits until the server has
  // handled the map or the unmap, so the snapshot below cannot overtake them.
  XSync(other, False);
  XUnmapWindow(other, cover);
  XSync(other, False);

  Surface expected = desktop_;
  copy_clipped(expected, 10, 6, 41, 27, content, 0, 0);
  // The cover hid the form's columns 10 to 29 and rows 6 to 19. Nothing sets the content again, so
  // the display itself has to restore that corner before the snapshot is taken.
  EXPECT_EQ(display().snapshot(), expected);
  XDestroyWindow(other, cover);
  XCloseDisplay(other);
  display().destroy_window(window);
}

TEST_P(X11DisplayTest, AFormPartlyOffTheScreenShowsItsPartOnIt) {
  // The form reaches to (120, 85), so only its upper left 26 × 24 pixels are on the 96 × 64
  // screen.
  const Rect bounds{70, 40, 50, 45};
  const Surface content = pattern(bounds.width, bounds.height, 4);
  const HWND window = display().create_window(bounds);
  display().set_window_content(window, content);
  display().show_window(window, true);
  Surface expected = desktop_;
  copy_clipped(expected, 70, 40, 50, 45, content, 0, 0);
  EXPECT_EQ(display().snapshot(), expected);
  // The window is destroyed while still shown, without being hidden first, and the desktop must be
  // back when the call returns.
  display().destroy_window(window);
  EXPECT_EQ(display().snapshot(), desktop_);
}

TEST_P(X11DisplayTest, AWindowOffTheScreenShowsAndHidesWithoutWaiting) {
  const HWND window = display().create_window(Rect{-500, 20, 40, 30});
  display().set_window_content(window, pattern(40, 30, 6));
  // The clock starts after the window is made and filled, so only the show and the hide are timed.
  // The limit is below one full wait, so a single needless one fails the test.
  const auto start = std::chrono::steady_clock::now();
  display().show_window(window, true);
  display().show_window(window, false);
  // Waiting for a screen that cannot change would cost the whole second of each wait.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
  EXPECT_EQ(display().snapshot(), desktop_);
  display().destroy_window(window);
}

TEST_P(X11DisplayTest, ScreenContextDrawsOnTheRealScreen) {
  // Through the Win32 calls the effects make: a DIB section blitted to GetDC(0) and back.
  const HDC screen = GetDC(nullptr);
  const HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 12;
  // A negative height makes the bitmap top-down, with its first row at the top: 7 rows here.
  info.bmiHeader.biHeight = -7;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = bi_rgb;
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(memory, &info, dib_rgb_colors, &bits, nullptr, 0);
  // The context's first bitmap is kept so that it can be selected back at the end. A bitmap still
  // selected into a context must not be deleted.
  const HGDIOBJ old = SelectObject(memory, bitmap);
  {
    // The scope takes over display_, which is empty from here on, so the code inside asks
    // current_display() instead. The screen context was taken earlier, so the blits must reach the
    // display that is current when they run.
    const DisplayScope scope(std::move(display_));
    EXPECT_TRUE(BitBlt(memory, 0, 0, 12, 7, screen, 30, 20, srccopy));
    // The 12 × 7 pixels captured at (30, 20) are drawn at (3, 50), where they end at (15, 57),
    // still on the screen. The desktop pattern differs between the two places, so a blit that did
    // nothing would show.
    EXPECT_TRUE(BitBlt(screen, 3, 50, 12, 7, memory, 0, 0, srccopy));
    const Surface shown = current_display().snapshot();
    EXPECT_EQ(part_of(shown, 3, 50, 12, 7), part_of(desktop_, 30, 20, 12, 7));
  }
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
}

TEST_P(X11DisplayTest, AdoptsAnotherProgramsWindowByItsId) {
  test_support::ChildProcess logo =
      server_->run({"xlogo", "-geometry", "40x30+20+10", "-bw", "1", "-bg", "red", "-fg", "blue"});
  // The program starts in its own time, so its window is waited for, and 0 means that it did not
  // appear.
  const unsigned long id = test_support::wait_for_window(server_->display(), "xlogo");
  ASSERT_NE(id, 0u) << "xlogo did not come up";
  const HWND window = display().adopt_window(id);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(display().native_window(window), id);
  // The outer rectangle, its one-pixel border included.
  EXPECT_EQ(display().window_bounds(window), (Rect{20, 10, 42, 32}));
  EXPECT_TRUE(display().window_visible(window));
  // Adopting the same window twice gives the same handle, not a second entry for one window.
  EXPECT_EQ(display().adopt_window(id), window);

  display().show_window(window, false);
  EXPECT_FALSE(display().window_visible(window));
  EXPECT_EQ(display().snapshot(), desktop_);

  display().show_window(window, true);
  EXPECT_TRUE(display().window_visible(window));
  // What xlogo draws is not known here, so the test asks only that the area differs from the
  // desktop.
  EXPECT_NE(screen_part(display(), 20, 10, 42, 32), part_of(desktop_, 20, 10, 42, 32));
  display().destroy_window(window);  // forgets it; the window stays xlogo's
  EXPECT_TRUE(logo.running());
}

TEST_P(X11DisplayTest, AnUnknownWindowIdIsRefusedWithoutHarm) {
  // Neither number can name a window: X ids keep their top three bits clear, and 0 means none. The
  // first must be refused without Xlib's default error handler, which would end the process.
  EXPECT_EQ(display().adopt_window(0x7fffffff), nullptr);
  EXPECT_EQ(display().adopt_window(0), nullptr);
  EXPECT_TRUE(display().connected());
  EXPECT_EQ(display().snapshot(), desktop_);
}

TEST_P(X11DisplayTest, AServerThatDiesLeavesADisplayThatDoesNothing) {
  const HWND window = display().create_window(Rect{1, 1, 20, 20});
  display().set_window_content(window, pattern(20, 20, 3));
  display().show_window(window, true);
  // The server goes while a window is shown and its handle is still held. Xlib's usual answer to a
  // lost connection is to exit the process, so reaching the checks below is itself part of the
  // test.
  server_->kill_server();

  Surface target = solid(8, 8, Color{7, 7, 7});
  display().read(0, 0, target);
  display().write(0, 0, pattern(8, 8, 1));
  display().show_window(window, false);
  // Asked only after a read, a write and a hide have met the broken connection. The target above
  // must keep its 7s, as nothing could be read into it.
  EXPECT_FALSE(display().connected());
  EXPECT_EQ(target, solid(8, 8, Color{7, 7, 7}));
  EXPECT_EQ(display().create_window(Rect{0, 0, 5, 5}), nullptr);
  display().destroy_window(window);
  display_.reset();  // closing the broken connection must not exit either
}

// Every TEST_P above runs once for each transfer. The plain TESTs below are outside the suite, and
// those that start a server give it shared memory.
INSTANTIATE_TEST_SUITE_P(Transfers, X11DisplayTest,
                         testing::Values(Transfer{"SharedMemory", true}, Transfer{"Plain", false}),
                         twirlix_test::NameFromPrintTo());

TEST(X11DisplayUnderACompositor, PaintShowsAndHidingReturnsOnceTheManagerHasRepainted) {
  XServer server(XServerOptions{screen_width, screen_height, true});
  X_SERVER_OR_SKIP(server);
  const test_support::ChildProcess compositor = server.run({"xcompmgr"});
  // The compositor must be running before the display is made and the first window shown, or the
  // rounds would begin without it.
  ASSERT_TRUE(test_support::wait_for_compositor(server.display())) << "xcompmgr did not come up";
  const std::unique_ptr<X11Display> display = make_x11_display(X11Options{server.display()});
  const Surface desktop = pattern(screen_width, screen_height, 1);
  display->set_desktop(desktop);
  const Rect bounds{10, 6, 41, 27};
  const Surface content = pattern(bounds.width, bounds.height, 9);
  // Each capture follows its call directly, so show, hide and write must each wait for the
  // compositor to repaint. Three rounds on one display also show that nothing is left over from
  // the round before.
  for (int round = 0; round < 3; ++round) {
    const HWND window = display->create_window(bounds);
    display->set_window_content(window, content);
    display->show_window(window, true);
    EXPECT_EQ(screen_part(*display, 10, 6, 41, 27), content) << round;
    display->show_window(window, false);
    EXPECT_EQ(display->snapshot(), desktop) << round;
    const Surface paint = pattern(30, 20, 5 + round);
    display->write(20, 10, paint);
    EXPECT_EQ(screen_part(*display, 20, 10, 30, 20), paint) << round;
    display->destroy_window(window);
    // The desktop is set afresh because the paint went over it, and the next round again expects
    // exactly the desktop once its window is hidden.
    display->set_desktop(desktop);
  }
}

// Our window that shows paint under a compositing manager, if there is one on the screen.
struct FramesWindow {
  bool found = false;
  bool override_redirect = false;
  bool viewable = false;
  Rect rect;
  // It stays -1 when the shape was not asked for. 0 means that the window takes no pointer input,
  // whereas a window with no input shape of its own reports 1, its whole rectangle.
  int input_rectangles = -1;
};

// Looks through a connection of its own, so it reports what any other client would see. Without a
// connection or a match, found stays false and the other fields keep their defaults.
FramesWindow frames_window(const std::string& server) {
  FramesWindow result;
  ::Display* own = XOpenDisplay(server.c_str());
  if (own == nullptr) return result;
  ::Window root = 0, parent = 0;
  ::Window* children = nullptr;
  unsigned count = 0;
  XQueryTree(own, DefaultRootWindow(own), &root, &parent, &children, &count);
  for (unsigned i = 0; i < count && !result.found; ++i) {
    char* name = nullptr;
    // XFetchName returns 0 for a window without a name, and such windows are passed over. A name
    // it does return belongs to the caller, so it is freed before the loop moves on.
    if (XFetchName(own, children[i], &name) == 0 || name == nullptr) continue;
    result.found = std::string(name) == "Twirlix frames";
    XFree(name);
    if (!result.found) continue;
    XWindowAttributes attributes{};
    XGetWindowAttributes(own, children[i], &attributes);
    result.override_redirect = attributes.override_redirect != 0;
    result.viewable = attributes.map_state == IsViewable;
    // The window is a child of the root, so its position relative to its parent is also its
    // position on the screen.
    result.rect = Rect{attributes.x, attributes.y, attributes.width, attributes.height};
    int ordering = 0;
    XRectangle* input =
        XShapeGetRectangles(own, children[i], ShapeInput, &result.input_rectangles, &ordering);
    if (input != nullptr) XFree(input);
  }
  if (children != nullptr) XFree(children);
  XCloseDisplay(own);
  return result;
}

// Frames painted on the screen context, as an effect paints them, and given back.
TEST(X11DisplayUnderACompositor, PaintGoesThroughAWindowOfOursTakingNoInputUntilTheScreenGoes) {
  // The same painting runs with and without a compositor: the pixels must come out alike, but the
  // extra window may exist only when there is one.
  for (const bool managed : {true, false}) {
    XServer server(XServerOptions{screen_width, screen_height, true});
    X_SERVER_OR_SKIP(server);
    test_support::ChildProcess compositor;
    if (managed) {
      compositor = server.run({"xcompmgr"});
      ASSERT_TRUE(test_support::wait_for_compositor(server.display())) << "no xcompmgr";
    }
    // The scope makes this the current display, which GetDC and ReleaseDC go through. The cast
    // below holds because make_x11_display has just built the object.
    DisplayScope scope(make_x11_display(X11Options{server.display()}));
    auto& display = static_cast<X11Display&>(scope.display());
    const Surface desktop = pattern(screen_width, screen_height, 1);
    display.set_desktop(desktop);
    const HDC screen = GetDC(nullptr);
    EXPECT_FALSE(frames_window(server.display()).found) << "before the first paint";
    const Surface frame = pattern(30, 20, 4);
    display.write(20, 10, frame);
    // The strip below the frame, as every frame paints it: the window grows to hold it.
    const Surface strip = pattern(30, 4, 8);
    // The strip covers rows 28 to 31 and so overlaps the last two rows of the frame, which is why
    // only the frame's first 18 rows are compared. Together they span rows 10 to 31, the 22 rows
    // expected of the window.
    display.write(20, 28, strip);
    EXPECT_EQ(screen_part(display, 20, 10, 30, 18), part_of(frame, 0, 0, 30, 18)) << managed;
    EXPECT_EQ(screen_part(display, 20, 28, 30, 4), strip) << managed;
    const FramesWindow window = frames_window(server.display());
    EXPECT_EQ(window.found, managed);
    if (managed) {
      EXPECT_TRUE(window.override_redirect);
      EXPECT_TRUE(window.viewable);
      EXPECT_EQ(window.rect, (Rect{20, 10, 30, 22}));
      EXPECT_EQ(window.input_rectangles, 0) << "clicks go to what lies under it";
    }
    // Giving the screen context back ends the painting, and the window must be gone from the
    // server when this returns.
    ReleaseDC(nullptr, screen);
    EXPECT_FALSE(frames_window(server.display()).found) << managed;
  }
}

// Xlib calls its error handler as a plain function with no room for data of the caller's, so the
// count has to be a global.
int foreign_errors = 0;
int count_foreign_error(::Display*, XErrorEvent*) {
  ++foreign_errors;
  return 0;
}

TEST(X11DisplayConnection, TheApplicationsOwnConnectionsKeepTheirErrorHandler) {
  XServer server(XServerOptions{screen_width, screen_height, true});
  X_SERVER_OR_SKIP(server);
  // Xlib has one error handler for the whole process. This one is set before the display is made,
  // so whatever the display does to catch its own errors must still let other connections' errors
  // through.
  const XErrorHandler before = XSetErrorHandler(&count_foreign_error);
  foreign_errors = 0;
  {
    const std::unique_ptr<X11Display> display = make_x11_display(X11Options{server.display()});
    ::Display* own = XOpenDisplay(server.display().c_str());
    ASSERT_NE(own, nullptr);
    XWindowAttributes attributes{};
    XGetWindowAttributes(own, 0x7ffffff0, &attributes);  // no such window: BadWindow
    XSync(own, False);
    EXPECT_EQ(foreign_errors, 1);
    // The same bad id, now asked through the display: it must deal with the error itself, so the
    // count stays at 1.
    EXPECT_EQ(display->adopt_window(0x7ffffff0), nullptr);  // ours stay ours
    EXPECT_EQ(foreign_errors, 1);
    XCloseDisplay(own);
  }
  // The handler outlives this test, so the previous one is put back, after the display has gone,
  // for the tests that follow.
  XSetErrorHandler(before);
}

TEST(X11DisplayConnection, ANameThatReachesNoServerIsAClearError) {
  try {
    make_x11_display(X11Options{":65000"});
    FAIL() << "no error";
  } catch (const X11Error& error) {
    // The message has to contain the name that was tried, so that whoever reads it can tell which
    // server was not reached.
    EXPECT_NE(std::string(error.what()).find(":65000"), std::string::npos) << error.what();
  }
  EXPECT_THROW(make_x11_display(X11Options{""}), X11Error);
}

}  // namespace
}  // namespace platform
