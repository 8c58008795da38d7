// twirlix-play: plays a form's whole life on the real Windows screen, so a person can watch both
// effects: see options.cpp for the command line.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "effect/compose/kernel_switch.h"
#include "tools/common/command_line/counted.h"
#include "tools/common/command_line/version.h"
#include "tools/common/tool_error.h"
#include "tools/play_windows/form_life_on_screen.h"
#include "tools/play_windows/options.h"

namespace {

// Every line of the message under the program's name: a refused value comes in two languages.
int report(tools::common::ExitCode code, const std::string& message) {
  std::fflush(stdout);
  std::size_t start = 0;
  do {
    const std::size_t end = message.find('\n', start);
    std::fprintf(stderr, "twirlix-play: %s\n", message.substr(start, end - start).c_str());
    start = end == std::string::npos ? end : end + 1;
  } while (start != std::string::npos);
  return static_cast<int>(code);
}

int run(const std::vector<std::string>& arguments) {
  const tools::play_windows::PlayOptions options = tools::play_windows::parse_options(arguments);
  if (options.help) {
    std::fputs(tools::play_windows::usage().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::fputs(tools::common::version_text("twirlix-play").c_str(), stdout);
    return 0;
  }
  using tools::common::counted;
  for (int showing = 1; showing <= options.showings; ++showing) {
    const tools::play_windows::ShowingReport report = tools::play_windows::play_showing(options);
    std::printf("showing %d: opening %s, closing %s%s\n", showing,
                counted(report.opening_frames, "frame").c_str(),
                counted(report.closing_frames, "frame").c_str(),
                report.stored ? ", picture stored" : "");
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  effect::compose::apply_kernel_switch("twirlix-play");
  try {
    return run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const tools::common::ToolError& error) {
    return report(error.code(), error.what());
  } catch (const std::exception& error) {
    return report(tools::common::ExitCode::failure, error.what());
  }
}
