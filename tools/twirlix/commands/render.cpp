// twirlix render: a form's whole life on the headless display, to an animation (output/animation.h)
// and/or PNG frames.
#include <cstdio>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "tools/common/command_line/counted.h"
#include "tools/common/tool_error.h"
#include "tools/twirlix/commands/entry_points.h"
#include "tools/twirlix/life/form_life.h"
#include "tools/twirlix/life/render_recorder.h"
#include "tools/twirlix/output/animation.h"
#include "tools/twirlix/scene/scene.h"

namespace tools::twirlix {
namespace {

// Plays a form's life once and sends what the screen shows to an animation, a directory of PNG
// frames, or both. The options are checked first, then a scene is built and a recorder on its
// display passes the frames to the outputs while the life plays. The scene is gone before the
// animation is encoded, so the summary is turned into text while the component still exists.
// Results are printed last, once the files are written.
std::string render_help() {
  return "usage: twirlix render [options] --out " + animation_words() + R"( [--frames DIR]

Plays a form's whole life on the headless display through the real component: the first
showing (no stored image yet, the form is shown), its close (the raster and size files are
written), the second showing (the opening effect plays), its close (the closing effect plays).
Then writes what the screen showed, and prints one line per effect: frames drawn, frames
skipped, the component's time per frame. Pauses are recorded, not slept.

Output (at least one):
)" + animation_options_help() +
         R"(  --frames DIR      one PNG per drawn frame, the whole screen after it: open-0001.png, ...,
                    close-0001.png, ..., and closed.png, the screen after the end (earlier
                    frames of that kind in DIR are removed first; anything else under such a
                    name, a link above all, stops the render and is left alone)

Each file is written beside its place and renamed into it once whole, so a failed write leaves
what was there. A directory, a device, a FIFO or a link to nothing in an output's place is
refused and left alone. When the first close cannot store the picture (nothing would play),
render says why and fails.

)";
}

// The effects have freed their pictures, but the C library keeps freed memory for the program's
// next allocations and seldom returns it; the GIF's encoding needs memory of other sizes, and
// would come on top of it.
void give_back_freed_memory() {
#ifdef __GLIBC__
  // The 0 asks for no spare room to be kept at the top of the heap. With other C libraries the
  // function does nothing, which costs memory but changes no output.
  malloc_trim(0);
#endif
}

// Rounds to the nearest 1024 bytes: 1536 gives (1536 + 512) / 1024 = 2, and 500 gives 0. A size
// that cannot be read becomes "?", because this is only for the closing message and the animation
// is already written.
std::string kilobytes(const std::string& path) {
  std::error_code error;
  const auto bytes = std::filesystem::file_size(path, error);
  return error ? "?" : std::to_string((bytes + 512) / 1024);
}

}  // namespace

void run_render(const Words& words) {
  std::vector<tools::common::OptionRule> rules = scene_option_rules();
  rules.push_back({"out"});
  rules.push_back({"frames"});
  rules.push_back({"help", false});
  const tools::common::ParsedArguments arguments = tools::common::parse_arguments(words, rules);
  // Comes before the checks on arguments and outputs, so --help works without --out or --frames.
  if (arguments.has("help")) {
    std::printf("%s%s\n%s", render_help().c_str(), scene_options_help(ScreenKind::Headless).c_str(),
                tools::common::property_options_help().c_str());
    return;
  }
  if (!arguments.positional().empty()) {
    throw tools::common::usage_error("render takes no argument '" + arguments.positional().front() +
                                     "'");
  }
  const std::optional<std::string> out = arguments.value("out");
  const std::optional<std::string> frames_dir = arguments.value("frames");
  if (!out && !frames_dir)
    throw tools::common::usage_error("render needs --out " +
                                     std::string(animation_formats().front().word) +
                                     " or --frames DIR (see --help)");

  // A name that says no format is refused before anything is drawn or stored.
  const AnimationFormat* format = out ? &animation_format_for(*out) : nullptr;

  // Both outputs are declared outside the block because they are still used after the scene is
  // gone.
  std::unique_ptr<Animation> animation;
  std::optional<FrameDirectory> frames;
  Progress progress;
  std::string summary;
  {
    Scene scene(read_scene_options(arguments));
    // The animation needs the screen's size, which is known only once the scene exists. Without
    // --out the format is null and no animation is made.
    if (format) animation = format->make(*out, scene.display().width(), scene.display().height());
    if (frames_dir) frames.emplace(*frames_dir);
    // An output that was not asked for is passed as a null pointer. Declared after the scene, the
    // recorder is destroyed before the display it was given.
    RenderRecorder recorder(scene.display(), animation.get(), frames ? &*frames : nullptr, progress,
                            frame_totals(scene.twirlix()));
    play_life(scene, recorder);
    // Must stay inside the block: it reads the recorder and the component, and only the text
    // outlives them.
    summary = summary_lines(recorder.summaries(), scene.twirlix());
  }  // the screens, the form's pictures and the store go before the animation is encoded
  int images = 0;
  if (animation) {
    // Useful only here, after the block has freed the scene and before the encoder allocates.
    give_back_freed_memory();
    progress.update("writing " + *out, true);
    images = animation->write(*out);
  }
  // The progress display is cleared before the results are printed, so the two do not mix on a
  // terminal.
  progress.clear();
  std::printf("%s", summary.c_str());
  if (animation) {
    std::printf("wrote %s (%s, %s KB)\n", out->c_str(),
                tools::common::counted(images, "frame").c_str(), kilobytes(*out).c_str());
  }
  if (frames) {
    // The count does not include closed.png, which is why the message names it separately.
    std::printf("wrote %s and closed.png to %s\n",
                tools::common::counted(frames->written(), "frame").c_str(), frames->path().c_str());
  }
}

}  // namespace tools::twirlix
