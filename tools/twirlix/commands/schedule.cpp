// twirlix schedule: the frames an effect tries, as the real effect runs them.
#include <cstdio>
#include <vector>

#include "tools/common/tool_error.h"
#include "tools/twirlix/commands/entry_points.h"
#include "tools/twirlix/life/form_life.h"
#include "tools/twirlix/scene/scene.h"

namespace tools::twirlix {
namespace {

// The text has to match the printf at the end of run_schedule(): the order of the four fields is
// what a reading script relies on.
const char* const kScheduleHelp =
    R"(usage: twirlix schedule open|close --size WxH [property options]

Lists the frames the opening (open) or closing (close) effect tries for a form of WxH, one line
each: "w q angle drawn" or "w q angle skipped" (frame width, frame height, the frame's angle in
radians printed with %.17g), and nothing else on standard output. The list comes from running
the effect through the real component on the headless display, on a private store.

  --size WxH        the form's size (default 320x240)
  --form-file FILE  a text form file; its form's size and stored values are used
)";

// Collects the frames of the chosen effect of the second showing, when the stored image exists.
class ScheduleListener : public LifeObserver {
 public:
  explicit ScheduleListener(effect::EffectKind kind) : kind_(kind) {}
  void frame(int showing, const effect::FrameEvent& event) override {
    // Frames of the first showing and of the other effect are passed over. The event is copied, so
    // the list stays good after the life has ended.
    if (showing == 2 && event.effect == kind_) frames_.push_back(event);
  }
  const std::vector<effect::FrameEvent>& frames() const { return frames_; }

 private:
  effect::EffectKind kind_;
  std::vector<effect::FrameEvent> frames_;
};

effect::EffectKind effect_named(const std::string& name) {
  if (name == "open") return effect::EffectKind::Opening;
  if (name == "close") return effect::EffectKind::Closing;
  throw tools::common::usage_error("schedule takes open or close, not '" + name + "'");
}

}  // namespace

// Plays a real life on a scene of its own and prints the frames the listener kept, only after the
// life is over.
void run_schedule(const Words& words) {
  std::vector<tools::common::OptionRule> rules{{"size"}, {"form-file"}, {"help", false}};
  for (tools::common::OptionRule& rule : tools::common::property_option_rules())
    rules.push_back(std::move(rule));
  const tools::common::ParsedArguments arguments = tools::common::parse_arguments(words, rules);
  if (arguments.has("help")) {
    std::printf("%s\n%s", kScheduleHelp, tools::common::property_options_help().c_str());
    return;
  }
  if (arguments.positional().size() != 1) {
    throw tools::common::usage_error("schedule takes one effect: open or close (see --help)");
  }
  const effect::EffectKind kind = effect_named(arguments.positional().front());

  SceneOptions options = read_scene_options(arguments);
  // The default size is set only when neither option is given; with a form file alone the size is
  // left open, so that the file's own is used.
  if (!options.form_size && !options.form_file) options.form_size = kDefaultFormSize;
  // The screen is made to fit the form and the form put at its corner, so the form lies whole on
  // the screen.
  options.screen_fits_form = true;
  options.at = tools::common::Position{0, 0};
  Scene scene(options);
  ScheduleListener listener(kind);
  // For open, the life can stop once the second opening has played; the second closing comes last,
  // so close needs the whole life.
  play_life(scene, listener,
            kind == effect::EffectKind::Opening ? LifeSpan::UntilSecondOpening : LifeSpan::Whole);
  for (const effect::FrameEvent& event : listener.frames()) {
    // Seventeen significant digits are enough to read a double back exactly, so a script gets the
    // very angle the effect used.
    std::printf("%u %d %.17g %s\n", static_cast<unsigned>(event.w), static_cast<int>(event.q),
                event.angle, event.drawn ? "drawn" : "skipped");
  }
}

}  // namespace tools::twirlix
