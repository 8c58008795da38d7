// TTwirlix's effects on the X11 display under the desktops people run: compositing managers (one
// of them repaints the whole screen on every change), a desktop's own compositing window manager,
// a plain reparenting window manager, and a bare server; each time with another window elsewhere
// on the screen repainting 60 times a second, as a clock or a video does.
//
// While the effects play, a connection of the test's own samples the form's rectangle as fast as
// the server answers (XGetImage of the root, which gives what the screen shows). A sample shows
// the effect when it is, byte for byte, one of the frames the effects compose: those the headless
// display gives for the same desktop, form, properties and stored picture. The plain desktop, a
// frame wiped by the manager's repaint, a black or half-drawn window: none of them is a frame.
// The share is that of the samples showing a frame among those asked for and answered during
// the effect's pauses: from the moment a frame is on the screen (its listener has looked) to the
// end of its pause, the whole time the frame is meant to be seen. The time between pauses, a
// millisecond or two in which the next frame is composed and painted in two pieces, is left out: on
// a loaded machine a sample may catch the frame half painted there, under any manager and on a bare
// server alike. So is the closing's wait after hiding the form, which comes before its first
// frame. Every frame is held 30 ms, long against the time a sample takes, so that a loaded
// machine still samples each pause a few times.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "component/TTwirlix.h"
#include "host/objects/TForm.h"
#include "platform/layer.h"
#include "platform/x11_display.h"
#include "tests/component/x11/pattern.h"
#include "tests/support/temp_dir_scope.h"
#include "tests/support/test_names.h"
#include "tests/support/x_server.h"

namespace {

using Clock = std::chrono::steady_clock;
using test_support::XServer;
using test_support::XServerOptions;

constexpr int screen_width = 320;
constexpr int screen_height = 240;
constexpr platform::Rect form_rect{96, 64, 120, 90};
constexpr std::uint32_t frame_pause_ms = 30;
constexpr double least_share = 0.9;

using x11_test::pattern;

// A picture as red, green and blue bytes, row by row: what a frame and a sample are compared as.
std::string rgb_bytes(const platform::Surface& screen, const platform::Rect& rect) {
  std::string bytes;
  bytes.reserve(3 * static_cast<std::size_t>(rect.width * rect.height));
  for (int y = rect.top; y < rect.top + rect.height; ++y)
    for (int x = rect.left; x < rect.left + rect.width; ++x) {
      const platform::Color c = screen.pixel(x, y);
      bytes += static_cast<char>(c.red);
      bytes += static_cast<char>(c.green);
      bytes += static_cast<char>(c.blue);
    }
  return bytes;
}

std::string rgb_bytes(XImage& image) {
  std::string bytes;
  bytes.reserve(3 * static_cast<std::size_t>(image.width * image.height));
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const unsigned long pixel = XGetPixel(&image, x, y);
      bytes += static_cast<char>((pixel >> 16) & 0xff);
      bytes += static_cast<char>((pixel >> 8) & 0xff);
      bytes += static_cast<char>(pixel & 0xff);
    }
  return bytes;
}

void set_properties(TTwirlix& twirlix) {
  twirlix.SetWdminCreate(8);
  twirlix.SetDobwdCreate(8);
  twirlix.SetDobygCreate(0.3);
  twirlix.SetDobsleepCreate(frame_pause_ms);
  twirlix.SetWdminClose(8);
  twirlix.SetDobwdClose(8);
  twirlix.SetDobygClose(0.3);
  twirlix.SetDobsleepClose(frame_pause_ms);
}

// One showing of a form: the opening (when a picture is stored), the form shown, the closing.
void live(host::TForm& form, TTwirlix& twirlix) {
  twirlix.Rotate_Create();
  form.Show();
  twirlix.Rotate_Closes();
}

// The form's rectangle after every frame of both effects on the headless display. The first
// showing stores the picture (in the test's temporary directory), which the second plays from.
std::set<std::string> headless_frames(const platform::Surface& desktop,
                                      const platform::Surface& picture) {
  platform::RecordingClock clock;  // the frames do not depend on the pauses
  platform::SleepClockScope clock_scope(clock);
  platform::DisplayScope scope(platform::make_headless_display(desktop));
  host::TForm form(nullptr);
  form.SetBounds(form_rect.left, form_rect.top, form_rect.width, form_rect.height);
  form.SetPicture(picture);
  TTwirlix& twirlix = host::make_owned<TTwirlix>(form);
  set_properties(twirlix);
  std::set<std::string> frames;
  twirlix.set_frame_listener([&](const effect::FrameEvent& event) {
    if (event.drawn) frames.insert(rgb_bytes(scope.display().snapshot(), form_rect));
  });
  live(form, twirlix);
  live(form, twirlix);
  twirlix.set_frame_listener(nullptr);
  form.Hide();
  return frames;
}

// Waits a bounded time until the form's rectangle on the screen is `wanted`.
bool screen_shows(const platform::Display& display, const std::string& wanted) {
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
  while (rgb_bytes(display.snapshot(), form_rect) != wanted) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

struct Span {
  Clock::time_point from, to;
};

// Samples the form's rectangle from a connection of its own, on a thread of its own, until
// stopped; each sample is kept as its time and whether it was a frame.
class Sampler {
 public:
  Sampler(const std::string& display, std::set<std::string> frames)
      : frames_(std::move(frames)), connection_(XOpenDisplay(display.c_str())) {
    if (connection_ != nullptr) thread_ = std::thread([this] { run(); });
  }
  ~Sampler() {
    stop();
    if (connection_ != nullptr) XCloseDisplay(connection_);
  }
  Sampler(const Sampler&) = delete;
  Sampler& operator=(const Sampler&) = delete;

  bool running() const { return connection_ != nullptr; }
  void stop() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
  }

  // The share of the samples asked for and answered inside one of `spans` that show a frame, and
  // how many there were; nothing without samples.
  std::optional<double> share(const std::vector<Span>& spans, std::size_t& samples) const {
    std::size_t shown = 0;
    samples = 0;
    for (const Sample& sample : samples_) {
      const bool inside = std::any_of(spans.begin(), spans.end(), [&](const Span& span) {
        return sample.asked >= span.from && sample.answered < span.to;
      });
      if (!inside) continue;
      ++samples;
      shown += sample.frame ? 1u : 0u;
    }
    if (samples == 0) return std::nullopt;
    return static_cast<double>(shown) / static_cast<double>(samples);
  }

 private:
  struct Sample {
    // The image is the screen at some moment in between.
    Clock::time_point asked, answered;
    bool frame;
  };

  void run() {
    const ::Window root = DefaultRootWindow(connection_);
    while (!stopping_) {
      const Clock::time_point asked = Clock::now();
      XImage* image = XGetImage(connection_, root, form_rect.left, form_rect.top,
                                static_cast<unsigned>(form_rect.width),
                                static_cast<unsigned>(form_rect.height), AllPlanes, ZPixmap);
      const Clock::time_point answered = Clock::now();
      if (image == nullptr) break;
      const bool frame = frames_.count(rgb_bytes(*image)) == 1;
      XDestroyImage(image);
      samples_.push_back(Sample{asked, answered, frame});
    }
  }

  const std::set<std::string> frames_;
  ::Display* connection_;
  std::atomic<bool> stopping_{false};
  std::vector<Sample> samples_;  // the thread's until it is joined
  std::thread thread_;
};

// When each frame of an effect was meant to be seen: from the moment it is on the screen to the
// end of its pause.
using Pauses = std::vector<Span>;

struct Manager {
  const char* name;
  std::vector<std::string> argv;  // empty: a bare server
  std::vector<std::string> programs;
  const char* selection;
  bool own_group;  // it starts helpers (a session bus) that must end with it
  friend void PrintTo(const Manager& manager, std::ostream* out) { *out << manager.name; }
};

class FramesOnScreenTest : public testing::TestWithParam<Manager> {
 protected:
  void SetUp() override {
    const Manager& manager = GetParam();
    for (const std::string& program : manager.programs) {
      if (test_support::program_installed(program)) continue;
      if (test_support::x_server_required()) FAIL() << "CI=true but " << program << " is missing";
      GTEST_SKIP() << program << " is not installed: " << manager.name << " is not tried";
    }
    server_ = std::make_unique<XServer>(XServerOptions{screen_width, screen_height, true});
    X_SERVER_OR_SKIP(*server_);
    if (!manager.argv.empty()) {
      manager_ = server_->run(manager.argv, manager.own_group);
      ASSERT_TRUE(test_support::wait_for_selection(server_->display(), manager.selection, 10000))
          << manager.name << " did not take " << manager.selection;
    }
    ticker_ = server_->run({TWIRLIX_X_TICKER, "260", "176", "48", "48"});
    ASSERT_NE(test_support::wait_for_window(server_->display(), "Twirlix ticker"), 0u);
    // A manager's first full repaint, with the ticker on, comes before the effects.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }

  test_support::TempDirScope temp_;
  std::unique_ptr<XServer> server_;
  test_support::ChildProcess manager_;
  test_support::ChildProcess ticker_;
};

TEST_P(FramesOnScreenTest, EachEffectShowsItsFramesAtLeastNineTenthsOfItsTime) {
  const platform::Surface desktop = pattern(screen_width, screen_height, 1);
  const platform::Surface picture = pattern(form_rect.width, form_rect.height, 77);
  const std::set<std::string> frames = headless_frames(desktop, picture);
  ASSERT_GT(frames.size(), 8u);

  auto display = platform::make_x11_display(platform::X11Options{server_->display()});
  display->set_desktop(desktop);
  platform::DisplayScope scope(std::move(display));
  // A manager paints the new desktop once it has seen it set; the opening captures it.
  ASSERT_TRUE(screen_shows(scope.display(), rgb_bytes(desktop, form_rect)));
  host::TForm form(nullptr);
  form.SetBounds(form_rect.left, form_rect.top, form_rect.width, form_rect.height);
  form.SetPicture(picture);
  TTwirlix& twirlix = host::make_owned<TTwirlix>(form);
  set_properties(twirlix);
  Pauses opening, closing;
  twirlix.set_frame_listener([&](const effect::FrameEvent& event) {
    if (!event.drawn) return;
    // A look at the screen, as play's listener takes, returns once the frame shows there.
    platform::Surface pixel(1, 1);
    scope.display().read(form_rect.left, form_rect.top, pixel);
    const Clock::time_point now = Clock::now();
    Pauses& pauses = event.effect == effect::EffectKind::Opening ? opening : closing;
    pauses.push_back(Span{now, now + std::chrono::milliseconds(event.pause)});
  });

  Sampler sampler(server_->display(), frames);
  ASSERT_TRUE(sampler.running());
  live(form, twirlix);  // plays from the picture the headless showing stored
  sampler.stop();
  twirlix.set_frame_listener(nullptr);
  form.Hide();

  for (const auto& [name, pauses] :
       {std::pair{"opening", opening}, std::pair{"closing", closing}}) {
    ASSERT_FALSE(pauses.empty()) << name << " drew no frame";
    std::size_t samples = 0;
    const std::optional<double> share = sampler.share(pauses, samples);
    ASSERT_TRUE(share.has_value()) << name << " was never sampled";
    const auto length = std::chrono::duration_cast<std::chrono::milliseconds>(pauses.back().to -
                                                                              pauses.front().from);
    std::cout << "[ share    ] " << GetParam().name << " " << name << ": " << *share * 100
              << "% of " << samples << " samples in " << pauses.size() << " pauses, "
              << length.count() << " ms" << std::endl;
    EXPECT_GE(*share, least_share) << name << " under " << GetParam().name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, FramesOnScreenTest,
    testing::Values(
        Manager{"BareServer", {}, {}, "", false},
        Manager{"PicomGlx",
                {"picom", "--backend", "glx", "--config", "/dev/null"},
                {"picom"},
                "_NET_WM_CM_S0",
                false},
        Manager{"PicomXrender",
                {"picom", "--backend", "xrender", "--config", "/dev/null"},
                {"picom"},
                "_NET_WM_CM_S0",
                false},
        Manager{"Xcompmgr", {"xcompmgr"}, {"xcompmgr"}, "_NET_WM_CM_S0", false},
        // Its own session bus for its settings; no accessibility bus, which would outlive it.
        Manager{"Xfwm4Compositing",
                {"env", "NO_AT_BRIDGE=1", "dbus-run-session", "--", "xfwm4", "--compositor=on",
                 "--replace"},
                {"xfwm4", "dbus-run-session"},
                "_NET_WM_CM_S0",
                true},
        Manager{"Openbox", {"openbox"}, {"openbox"}, "WM_S0", false}),
    twirlix_test::NameFromPrintTo());

}  // namespace
