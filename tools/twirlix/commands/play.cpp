// twirlix play: a form's whole life on a real X display, with a real window, at the real pauses.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/display_table.h"
#include "tools/common/command_line/counted.h"
#include "tools/common/png_io.h"
#include "tools/common/tool_error.h"
#include "tools/twirlix/commands/entry_points.h"
#include "tools/twirlix/life/form_life.h"
#include "tools/twirlix/life/render_recorder.h"
#include "tools/twirlix/scene/scene.h"

namespace tools::twirlix {
namespace {

// The 10 s in this text is kLongestPause written out by hand, so the two have to change together.
// run_play prints the scene and property options after it.
const char* const kPlayHelp = R"(usage: twirlix play [options] [--frames DIR]

Plays a form's whole life on your X display through the real component, with a real window at
the real pauses: the first showing (no stored image yet, the form is shown), its close (the
raster and size files are written), the second showing (the opening effect plays), its close
(the closing effect plays). A pause longer than 10 s (a Dobsleep of hours, or the wait-forever
value) is played as 10 s, so that a preview always ends. Prints one line per effect, as render
does.

The display:
  --display NAME    the X display to play on, as ":1" or "host:0" (default, or "x11":
                    the one in $DISPLAY)
  --desktop PNG     first sets this picture as the root window's background, at the top left
                    of the screen (meant for test servers and demos)
  --window ID       plays on another program's window, by its X id (decimal or 0x hex, as
                    xwininfo gives it), instead of a window of the form's own; the window
                    is left mapped at the end if it was mapped at the start (not the root)
  --frames DIR      one PNG per drawn frame, the whole screen as the server showed it after
                    that frame, named as render names them
  --verbose         says on standard error how the display shows the effect (on the screen
                    of an X server, or through windows of its own on rootless Xwayland), and
                    when each effect's frames were on the screen, in seconds since 1970

)";

// Longest real pause: the component's own pauses are short, and no pause should hang a play.
constexpr platform::DWORD kLongestPause = 10000;

// Gives an id from 1 to 0xFFFFFFFF or throws a usage error. "0x1a" is read in base 16 as 1, then 1
// * 16 + 10 = 26. A bare "0x" is too short to count as hex, so it is read as decimal and refused
// at the 'x'.
std::uint64_t parse_window_id(const std::string& text) {
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::string digits = hex ? text.substr(2) : text;
  std::uint64_t id = 0;
  for (char c : digits) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    // 99 lies above both bases, so one comparison refuses foreign characters as well as a digit
    // too large for the base.
    if (digit < 0) digit = 99;
    // The size of id is tested before it is multiplied: it then stays below 2^36, and a number of
    // any length is refused before the 64 bits could wrap around.
    if (digit >= (hex ? 16 : 10) || id > 0xFFFFFFFFu) {
      throw tools::common::usage_error("--window wants an X window id, not '" + text + "'");
    }
    id = id * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
  }
  // The last digit can still carry id over the limit: 4294967296 passes the loop, since id is
  // 429496729 before its final 6, and is refused here.
  if (digits.empty() || id == 0 || id > 0xFFFFFFFFu) {
    throw tools::common::usage_error("--window wants an X window id, not '" + text + "'");
  }
  return id;
}

// --display names an X server, or a display of the table, which then takes its options from the
// environment: "x11" the server in $DISPLAY.
platform::DisplayRequest display_request(const tools::common::ParsedArguments& arguments) {
  const std::optional<std::string> value = arguments.value("display");
  const std::vector<std::string_view> names = platform::display_names();
  // A value that is no name in the display table is taken as an X server's own name, so ":1" gives
  // the request {"x11", ":1"} and the environment is not looked at.
  if (value && std::find(names.begin(), names.end(), *value) == names.end()) {
    return {"x11", *value};
  }
  platform::DisplayRequest request{value.value_or("x11"), {}};
  const std::string variable(platform::display_options_variable(request.name));
  // An empty variable name means that this display takes no options from the environment, so the
  // request goes out with empty options.
  if (variable.empty()) return request;
  const char* from_environment = std::getenv(variable.c_str());
  // A variable set to an empty string counts as not set.
  if (from_environment == nullptr || *from_environment == '\0') {
    throw tools::common::failure("no X display: " + variable + " is not set (give --display NAME)");
  }
  request.options = from_environment;
  return request;
}

// Sorts the errors by exit status: a request that make_display finds invalid is a wrong command
// line (2), a display that fails to open is a failure (1). Other exceptions pass through
// unchanged.
std::unique_ptr<platform::Display> open_display(const platform::DisplayRequest& request) {
  try {
    return platform::make_display(request);
  } catch (const std::invalid_argument& error) {
    throw tools::common::usage_error(error.what());
  } catch (const std::runtime_error& error) {
    throw tools::common::failure(error.what());
  }
}

// When each effect's frames were on the screen: from its first frame's drawing to the end of its
// last frame's pause, by the system clock (for a test that samples the screen from outside); and
// how long each showing took to show the form once its opening (if any) was over, and to close
// it, its pauses left out.
class EffectTimes {
 public:
  void before_showing() { showing_started_ = std::chrono::steady_clock::now(); }
  void shown(int showing) {
    show_ms_[showing == 2 ? 1 : 0] = std::chrono::duration<double, std::milli>(
                                         std::chrono::steady_clock::now() - showing_started_)
                                         .count();
  }
  void closed(int showing, double seconds) { close_ms_[showing == 2 ? 1 : 0] = seconds * 1000; }
  // Called as a frame is drawn, before its pause is slept, so both ends of the span are worked out
  // ahead from event.pause. Frames that were not drawn leave the times alone.
  void frame(int showing, const effect::FrameEvent& event) {
    if (!event.drawn) return;
    // The second index is the comparison's result, 0 for the opening and 1 for the closing: a
    // closing frame of showing 1 lands in spans_[0][1].
    Span& span = spans_[showing == 2 ? 1 : 0][event.effect == effect::EffectKind::Closing];
    const double now = seconds_now();
    if (span.first < 0) span.first = now;
    span.last = now + event.pause / 1000.0;
    // Moves the start of shown()'s measurement to the end of this frame's pause. If the last
    // opening frame comes at 2.00 s with a pause of 50 ms and the form is shown at 2.08 s, shown()
    // stores 30 ms. With no opening frame the start stays where before_showing() put it.
    showing_started_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(event.pause);
  }
  void print() const {
    for (int showing = 0; showing < 2; ++showing) {
      std::fprintf(stderr, "twirlix: showing %d, shown after %.1f ms, closed in %.1f ms\n",
                   showing + 1, show_ms_[showing], close_ms_[showing]);
      for (int closing = 0; closing < 2; ++closing) {
        const Span& span = spans_[showing][closing];
        // An effect that drew no frame still has the -1 of its Span and gets no line.
        if (span.first < 0) continue;
        std::fprintf(stderr, "twirlix: showing %d, the %s's frames from %.6f to %.6f\n",
                     showing + 1, closing ? "closing" : "opening", span.first, span.last);
      }
    }
  }

 private:
  struct Span {
    double first = -1;
    double last = -1;
  };
  static double seconds_now() {
    // The system clock gives times that another process can compare with its own; the lengths in
    // milliseconds use the steady clock, which a clock adjustment cannot disturb.
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
  }
  Span spans_[2][2];
  std::chrono::steady_clock::time_point showing_started_;
  double show_ms_[2] = {0, 0};
  double close_ms_[2] = {0, 0};
};

// What render keeps of a life, here with the pauses really slept. Once the server is gone the
// rest of the life plays without pauses and without frames: nothing shows any more.
class PlayObserver : public LifeObserver {
 public:
  PlayObserver(const platform::Display& display, RenderRecorder& recorder, EffectTimes& times)
      : display_(display), recorder_(recorder), times_(times) {}

  void before_showing(int showing) override {
    recorder_.before_showing(showing);
    times_.before_showing();
  }
  void frame(int showing, const effect::FrameEvent& event) override {
    // A lost server only silences the observer; nothing is thrown here, and run_play reports the
    // loss once play_life has returned.
    if (!display_.connected()) return;
    recorder_.frame(showing, event);
    times_.frame(showing, event);
  }
  void pause(int showing, platform::DWORD milliseconds) override {
    // The recorder gets the full pause and only the sleep is cut: a pause of 3600000 ms is
    // recorded as such and slept as 10000 ms.
    recorder_.pause(showing, milliseconds);
    if (!display_.connected()) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(milliseconds, kLongestPause)));
  }
  void shown(int showing, double seconds) override {
    recorder_.shown(showing, seconds);
    times_.shown(showing);
  }
  void closed(int showing, double seconds) override {
    if (!display_.connected()) return;
    recorder_.closed(showing, seconds);
    times_.closed(showing, seconds);
  }

 private:
  // The observer owns none of the three, so they must outlive play_life; run_play declares them
  // all before it.
  const platform::Display& display_;
  RenderRecorder& recorder_;
  EffectTimes& times_;
};

// The life ends with the form hidden; another program's window is given back as it was found,
// also when the play ends early.
class GiveBackMapped {
 public:
  // Visibility is read once, at construction, so this object has to be made before the life begins
  // to show and hide the form. For a window of the form's own, adopted is false and the destructor
  // does nothing.
  GiveBackMapped(host::TForm& form, const platform::Display& display, bool adopted)
      : form_(form), display_(display), map_again_(adopted && form.Visible()) {}
  ~GiveBackMapped() {
    // The form is shown only if the life left it hidden, and only while there is still a server to
    // ask.
    if (map_again_ && display_.connected() && !form_.Visible()) form_.Show();
  }
  // A copy would run the destructor's work a second time.
  GiveBackMapped(const GiveBackMapped&) = delete;
  GiveBackMapped& operator=(const GiveBackMapped&) = delete;

 private:
  host::TForm& form_;
  const platform::Display& display_;
  bool map_again_;
};

std::string window_text(std::uint64_t id) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(id));
  return text;
}

}  // namespace

// Checks run from cheap to costly: the words first, then the desktop picture, then the display and
// what it can do. The frame directory is opened only after --window and the screen's readability
// have been checked.
void run_play(const Words& words) {
  std::vector<tools::common::OptionRule> rules = scene_option_rules();
  rules.push_back({"frames"});
  rules.push_back({"window"});
  rules.push_back({"display"});
  rules.push_back({"verbose", false});
  rules.push_back({"help", false});
  const tools::common::ParsedArguments arguments = tools::common::parse_arguments(words, rules);
  // Answered before the other checks, so --help works beside a stray argument and needs no
  // display.
  if (arguments.has("help")) {
    std::printf("%s%s\n%s", kPlayHelp, scene_options_help(ScreenKind::Real).c_str(),
                tools::common::property_options_help().c_str());
    return;
  }
  if (!arguments.positional().empty()) {
    throw tools::common::usage_error("play takes no argument '" + arguments.positional().front() +
                                     "'");
  }
  if (arguments.has("screen")) {
    throw tools::common::usage_error("play shows on the X server's screen; --screen is for render");
  }
  SceneOptions options = read_scene_options(arguments);
  if (std::optional<std::string> id = arguments.value("window")) {
    options.window = parse_window_id(*id);
    options.window_name = *id;
  }
  std::optional<platform::Surface> desktop;
  if (options.desktop_png)
    desktop = tools::common::read_png(*options.desktop_png, "desktop picture");
  // The picture has been read already and goes to the display below, so the option is cleared
  // before the Scene receives the options.
  options.desktop_png.reset();
  std::unique_ptr<platform::Display> display = open_display(display_request(arguments));
  // This reference outlasts the std::move into the Scene, which leaves display itself null. From
  // then on the screen is reached through this name, for as long as the scene lives.
  platform::Display& screen = *display;
  const bool verbose = arguments.has("verbose");
  if (verbose)
    std::fprintf(stderr, "twirlix: %.*s\n", static_cast<int>(screen.mode().size()),
                 screen.mode().data());
  // Needs the open display, since only that knows its root window; this is why the id is not
  // refused while it is parsed.
  if (options.window && *options.window == screen.root_window()) {
    throw tools::common::usage_error("--window " + window_text(*options.window) +
                                     " is the root window of the display, which no form can "
                                     "adopt: give a program's window (xwininfo shows its id)");
  }
  // The frames of an earlier play stay until this one can draw.
  const std::optional<std::string> frames_dir = arguments.value("frames");
  // On rootless Xwayland the screen is the compositor's: a frame taken from what the display can
  // read would show its own windows on black, not what the screen showed.
  if (frames_dir && !screen.reads_screen())
    throw tools::common::failure("--frames: this display cannot read its screen (" +
                                 std::string(screen.mode()) + ")");
  std::optional<FrameDirectory> frames;
  if (frames_dir) frames.emplace(*frames_dir);
  if (desktop && !screen.set_desktop(*desktop)) {
    throw tools::common::usage_error("--desktop: this display takes no desktop picture");
  }
  Scene scene(options, std::move(display));

  Progress progress;
  // The recorder borrows the frame directory, and a null pointer stands for a play without
  // --frames.
  RenderRecorder recorder(scene.display(), nullptr, frames ? &*frames : nullptr, progress,
                          frame_totals(scene.twirlix()));
  EffectTimes times;
  PlayObserver observer(screen, recorder, times);
  {
    // The inner block ends this guard's life straight after the play, so another program's window
    // is mapped again before anything is reported. If play_life throws, the guard still runs while
    // the scene and its form exist.
    const GiveBackMapped give_back(scene.form(), screen, options.window.has_value());
    play_life(scene, observer);
  }
  progress.clear();
  // Printed before the connection is checked, so a play that lost its server still tells the times
  // gathered until then.
  if (verbose) times.print();
  // The rest of the life runs on without a server, so the loss shows only here; it ends the
  // command without a summary.
  if (!screen.connected()) throw tools::common::failure("the X display was lost during the play");
  std::printf("%s", summary_lines(recorder.summaries(), scene.twirlix()).c_str());
  if (frames) {
    std::printf("wrote %s and closed.png to %s\n",
                tools::common::counted(frames->written(), "frame").c_str(), frames->path().c_str());
  }
}

}  // namespace tools::twirlix
