// twirlix-play: plays a form's whole life on the real Windows screen, so a person can watch both
// effects: see play_options.cpp for the command line.
#include <cstdio>
#include <string>
#include <vector>

#include "effect/compose/kernel_switch.h"
#include "tools/play/form_life_on_screen.h"
#include "tools/play/play_options.h"

int main(int argc, char** argv) {
  effect::compose::apply_kernel_switch("twirlix-play");
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  std::string error;
  const std::optional<twirlix_play::PlayOptions> options =
      twirlix_play::parse_options(arguments, error);
  if (!options) {
    std::fprintf(stderr, "twirlix-play: %s\n%s", error.c_str(), twirlix_play::usage);
    return 2;
  }
  if (options->help) {
    std::fputs(twirlix_play::usage, stdout);
    return 0;
  }
  for (int showing = 1; showing <= options->showings; ++showing) {
    const twirlix_play::ShowingReport report = twirlix_play::play_showing(*options);
    std::printf("showing %d: opening %d frames, closing %d frames%s\n", showing,
                report.opening_frames, report.closing_frames,
                report.stored ? ", picture stored" : "");
    std::fflush(stdout);
  }
  return 0;
}
