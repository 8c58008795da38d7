// twirlix: see what the turning effect will look like on your own form, and look inside the
// files it stores. `twirlix --help` lists the commands.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include <unistd.h>

#include "effect/compose/kernel_switch.h"
#include "host/objects/filer_error.h"
#include "tools/common/command_line/version.h"
#include "tools/common/shortened_text.h"
#include "tools/common/signal_cleanup.h"
#include "tools/common/tool_error.h"
#include "tools/twirlix/commands/entry_points.h"

namespace {

using tools::common::ExitCode;

// Every line of the message under the program's name: a refused value comes in two languages.
int report(ExitCode code, const std::string& message) {
  std::fflush(stdout);
  // A file's 10 MB string quoted in a message would fill the terminal.
  const std::string text = tools::common::shortened(message);
  std::size_t start = 0;
  do {
    const std::size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end - start);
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
  return 0;
}

// What was printed must have reached standard output (not a full disk, /dev/full or a closed
// pipe), or the run failed whatever it did.
int with_output_written(int code) {
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    const int error = errno;
    throw tools::common::failure(std::string("cannot write to standard output") +
                                 (error != 0 ? std::string(": ") + std::strerror(error) : ""));
  }
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  // Standard output, when it is no terminal, is written once at the end, so that a failed write
  // is seen there with its reason: a long help text flushed on the way would leave only the
  // stream's error flag.
  static char output_buffer[1 << 16];
  if (::isatty(STDOUT_FILENO) == 0)
    std::setvbuf(stdout, output_buffer, _IOFBF, sizeof output_buffer);
  effect::compose::apply_kernel_switch("twirlix");
  // An interrupted render must not leave its private store, a picture of the screen, behind.
  tools::common::remove_on_signals();
  try {
    return with_output_written(run(std::vector<std::string>(argv + 1, argv + argc)));
  } catch (const tools::common::ToolError& error) {
    return report(error.code(), error.what());
  } catch (const std::bad_alloc&) {
    return report(ExitCode::failure, "out of memory");
  } catch (const std::exception& error) {
    return report(ExitCode::failure, error.what());
  }
}
