// TTwirlix on a screen that cannot be read, as on rootless Xwayland, played on a private Xvfb
// that the display is told to take as one. The stored picture is the form's own window's, never
// the screen's; the frames go into a depth-32 window that is opaque exactly over the pixels the
// composition takes from the turning picture (the coverage, with the kernels' own inside test)
// and clear everywhere else, the repaint strip included. (How long a show or hide takes there is
// measured against Xvfb on real compositors: scripts/ci-wayland.sh.)
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "component/TTwirlix.h"
#include "effect/compose/coverage.h"
#include "effect/store/pair_reader.h"
#include "host/objects/TForm.h"
#include "platform/layer.h"
#include "platform/x11_display.h"
#include "tests/component/x11/pattern.h"
#include "tests/support/temp_dir_scope.h"
#include "tests/support/x_server.h"

namespace {

using test_support::XServer;
using test_support::XServerOptions;

constexpr platform::Rect form_rect{40, 30, 120, 90};

// The frames window of the display: the root's child of depth 32 named "Twirlix frames".
::Window frames_window(::Display* display) {
  ::Window root = 0, parent = 0;
  ::Window* children = nullptr;
  unsigned count = 0;
  XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
  ::Window found = 0;
  for (unsigned i = 0; i < count && found == 0; ++i) {
    char* name = nullptr;
    XWindowAttributes attributes{};
    if (XFetchName(display, children[i], &name) != 0 && name != nullptr &&
        std::string(name) == "Twirlix frames" &&
        XGetWindowAttributes(display, children[i], &attributes) != 0 && attributes.depth == 32)
      found = children[i];
    if (name != nullptr) XFree(name);
  }
  if (children != nullptr) XFree(children);
  return found;
}

struct FrameCheck {
  int frames = 0;
  int opaque = 0;
  std::vector<std::string> faults;
};

class RootlessFramesTest : public testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<XServer>(XServerOptions{200, 160, true});
    X_SERVER_OR_SKIP(*server_);
    auto display = platform::make_x11_display(
        platform::X11Options{server_->display(), true, /*as_rootless=*/true});
    x11_ = display.get();
    x11_->set_desktop(x11_test::pattern(200, 160, 1));
    scope_.emplace(std::move(display));
    observer_ = XOpenDisplay(server_->display().c_str());
    ASSERT_NE(observer_, nullptr);
    form_.SetBounds(form_rect.left, form_rect.top, form_rect.width, form_rect.height);
    form_.SetPicture(x11_test::pattern(form_rect.width, form_rect.height, 3));
    twirlix_ = &host::make_owned<TTwirlix>(form_);
    twirlix_->SetWdminCreate(12);
    twirlix_->SetDobwdCreate(12);
    twirlix_->SetDobygCreate(0.35);
    twirlix_->SetWdminClose(12);
    twirlix_->SetDobwdClose(12);
    twirlix_->SetDobygClose(0.35);
  }

  void TearDown() override {
    if (twirlix_ != nullptr) twirlix_->set_frame_listener(nullptr);
    if (observer_ != nullptr) XCloseDisplay(observer_);
  }

  // Every drawn frame: the frames window's pixels against the frame's coverage.
  void check_frame(const effect::FrameEvent& event, FrameCheck& check) {
    if (!event.drawn) return;
    ++check.frames;
    const ::Window window = frames_window(observer_);
    if (window == 0) {
      check.faults.push_back("frame " + std::to_string(check.frames) + ": no frames window");
      return;
    }
    XWindowAttributes attributes{};
    XGetWindowAttributes(observer_, window, &attributes);
    XImage* image = XGetImage(observer_, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) {
      check.faults.push_back("frame " + std::to_string(check.frames) + ": unreadable");
      return;
    }
    effect::compose::CoverageMarks coverage;
    const effect::compose::FrameGeometry geometry{event.w, event.q, event.angle,
                                                  form_rect.width / 2, form_rect.height / 2};
    effect::compose::frame_coverage_into(coverage, form_rect.width, form_rect.height,
                                         static_cast<std::int32_t>(event.w), event.q, geometry);
    for (int y = 0; y < attributes.height; ++y) {
      for (int x = 0; x < attributes.width; ++x) {
        const int fx = attributes.x + x - form_rect.left;
        const int fy = attributes.y + y - form_rect.top;
        // The strip over the area's bottom edge paints what lay there, which nothing here shows.
        const bool picture = fx >= 0 && fy >= 0 && fx < form_rect.width &&
                             fy < form_rect.height - 2 &&
                             !(coverage.marks.pixel(fx, fy) == platform::Color{});
        const unsigned long pixel = XGetPixel(image, x, y);
        const bool opaque = (pixel >> 24) == 0xff;
        check.opaque += opaque;
        if (opaque != picture || (!opaque && pixel != 0)) {
          check.faults.push_back("frame " + std::to_string(check.frames) + " pixel " +
                                 std::to_string(fx) + "," + std::to_string(fy) + ": " +
                                 std::to_string(pixel));
          break;
        }
      }
      if (check.faults.size() > 5) break;
    }
    XDestroyImage(image);
  }

  test_support::TempDirScope temp_;
  std::unique_ptr<XServer> server_;
  platform::X11Display* x11_ = nullptr;
  ::Display* observer_ = nullptr;
  platform::RecordingClock clock_;
  platform::SleepClockScope clock_scope_{clock_};
  std::optional<platform::DisplayScope> scope_;
  host::TForm form_{nullptr};
  TTwirlix* twirlix_ = nullptr;
};

TEST_F(RootlessFramesTest, TheDisplaySaysItCannotReadTheScreen) {
  EXPECT_FALSE(x11_->reads_screen());
  EXPECT_NE(x11_->mode().find("frames show through a transparent window"), std::string::npos)
      << x11_->mode();
  EXPECT_TRUE(x11_->wants_coverage());
  // Nothing of ours lies there: no read of the screen goes through.
  EXPECT_FALSE(x11_->reads_area(platform::Rect{0, 0, 10, 10}));
}

TEST_F(RootlessFramesTest, StoresTheFormsOwnPictureAndShowsOnlyThePictureInItsFrames) {
  FrameCheck check;
  twirlix_->set_frame_listener([&](const effect::FrameEvent& event) { check_frame(event, check); });
  twirlix_->Rotate_Create();
  form_.Show();
  twirlix_->Rotate_Closes();
  std::optional<effect::store::PairReader> stored =
      effect::store::PairReader::open(temp_.temp_dir(), twirlix_->FileNamerastr(),
                                      twirlix_->FileNamesize(), form_rect.width, form_rect.height);
  ASSERT_TRUE(stored.has_value());
  platform::Surface picture(form_rect.width, form_rect.height);
  stored->decode(picture);
  stored->close();
  // Every row the store keeps (its read of the capture leaves out the bottom one) is the form's.
  const platform::Surface form_picture = x11_test::pattern(form_rect.width, form_rect.height, 3);
  int differing_rows = 0;
  for (int y = 0; y < form_rect.height - 1; ++y)
    for (int x = 0; x < form_rect.width; ++x) {
      if (!(picture.pixel(x, y) == form_picture.pixel(x, y))) {
        ++differing_rows;
        break;
      }
    }
  EXPECT_EQ(differing_rows, 0);

  twirlix_->Rotate_Create();
  form_.Show();
  twirlix_->Rotate_Closes();
  EXPECT_GT(check.frames, 6);
  EXPECT_GT(check.opaque, 0);
  EXPECT_TRUE(check.faults.empty()) << check.faults.front();
  EXPECT_EQ(platform::live_handles(), platform::LiveHandles{});
  // The frames window went with the effect.
  EXPECT_EQ(frames_window(observer_), 0u);
  form_.Hide();
}

}  // namespace
