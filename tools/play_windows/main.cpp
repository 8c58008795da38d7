// twirlix-play: plays a form's whole life on the real Windows screen, so a person can watch both
// effects: see play_options.cpp for the command line.
#include <cstdio>
#include <string>
#include <vector>

#include "effect/compose/kernel_switch.h"
#include "tools/play_windows/form_life_on_screen.h"
#include "tools/play_windows/options.h"

int main(int argc, char** argv) {
  effect::compose::apply_kernel_switch("twirlix-play");
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  std::string error;
  const std::optional<tools::play_windows::PlayOptions> options =
      tools::play_windows::parse_options(arguments, error);
  if (!options) {
    std::fprintf(stderr, "twirlix-play: %s\n%s", error.c_str(), tools::play_windows::usage);
    return 2;
  }
  if (options->help) {
    std::fputs(tools::play_windows::usage, stdout);
    return 0;
  }
  for (int showing = 1; showing <= options->showings; ++showing) {
    const tools::play_windows::ShowingReport report = tools::play_windows::play_showing(*options);
    std::printf("showing %d: opening %d frames, closing %d frames%s\n", showing,
                report.opening_frames, report.closing_frames,
                report.stored ? ", picture stored" : "");
    std::fflush(stdout);
  }
  return 0;
}
