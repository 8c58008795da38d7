// twirlix: see what the turning effect will look like on your own form, and look inside the
// files it stores. `twirlix --help` lists the commands.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "effect/compose/kernel_switch.h"
#include "host/formfile/filer_error.h"
#include "tools/common/command_line/version.h"
#include "tools/common/signal_cleanup.h"
#include "tools/common/tool_error.h"
#include "tools/twirlix/commands/entry_points.h"

namespace {

using tools::common::ExitCode;

// Every line of the message under the program's name: a refused value comes in two languages.
int report(ExitCode code, const std::string& message) {
  std::fflush(stdout);
  std::size_t start = 0;
  do {
    const std::size_t end = message.find('\n', start);
    const std::string line = message.substr(start, end - start);
    std::fprintf(stderr, "twirlix: %s\n", line.c_str());
    start = end == std::string::npos ? end : end + 1;
  } while (start != std::string::npos);
  return static_cast<int>(code);
}

int run(const std::vector<std::string>& args) {
  if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    std::printf("%s", tools::twirlix::main_help().c_str());
    return args.empty() ? static_cast<int>(ExitCode::usage) : 0;
  }
  if (args[0] == "--version") {
    std::printf("%s", tools::common::version_text("twirlix").c_str());
    return 0;
  }
  const std::vector<std::string> words(args.begin() + 1, args.end());
  if (args[0] == "render") {
    tools::twirlix::run_render(words);
  } else if (args[0] == "play") {
    tools::twirlix::run_play(words);
  } else if (args[0] == "raster") {
    tools::twirlix::run_raster(words);
  } else if (args[0] == "schedule") {
    tools::twirlix::run_schedule(words);
  } else {
    throw tools::common::usage_error("unknown command '" + args[0] + "' (see twirlix --help)");
  }
  if (std::fflush(stdout) != 0) throw tools::common::failure("cannot write to standard output");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  effect::compose::apply_kernel_switch("twirlix");
  // An interrupted render must not leave its private store, a picture of the screen, behind.
  tools::common::remove_on_signals();
  try {
    return run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const tools::common::ToolError& error) {
    return report(error.code(), error.what());
  } catch (const std::bad_alloc&) {
    return report(ExitCode::failure, "out of memory");
  } catch (const std::exception& error) {
    return report(ExitCode::failure, error.what());
  }
}
