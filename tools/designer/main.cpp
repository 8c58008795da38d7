// twirlix-designer: a small command-line form designer. It installs packages into a host of
// generation 7, 6 or 5, shows what they put on the palette, draws a palette bitmap enlarged to
// a PNG, and writes and reads form files holding a component.

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "tools/common/command_line/version.h"
#include "tools/common/shortened_text.h"
#include "tools/common/signal_cleanup.h"
#include "tools/common/tool_error.h"
#include "tools/designer/argument_list.h"
#include "tools/designer/commands.h"
#include "tools/designer/report.h"
#include "tools/designer/session.h"

namespace tools::designer {
namespace {

// Turns a command line into one call of a command function and its outcome into an exit status.
// The table drives both dispatch and help: `run` strips the options that belong to the whole
// program, looks the next word up here and hands the remaining words, a `Session` and standard
// output to the entry's function, while `main_help` lists the entries in table order. Errors
// travel as exceptions up to `main`, which alone prints them and picks the status. An entry's
// usage text is separate from the option parsing in its function, so the two have to be changed
// together.
constexpr std::array<Command, 6> commands = {{
    {"install", "install packages and show what each offers",
     "usage: twirlix-designer install PACKAGE.so...\n"
     "Loads each package into the host, runs its Register procedures and shows its name,\n"
     "description, required packages, modules, options, version and what it registered.\n",
     run_install},
    {"list", "list the installed packages with their descriptions",
     "usage: twirlix-designer [--package FILE]... list\n"
     "One line per installed package: its name and its description.\n",
     run_list},
    {"palette", "show the palette pages and their items",
     "usage: twirlix-designer [--package FILE]... palette\n"
     "Each page of the component palette, then its components with their palette bitmap and\n"
     "the package that registered them.\n",
     run_palette},
    {"bitmap", "draw a palette bitmap enlarged to a PNG",
     "usage: twirlix-designer bitmap NAME --out FILE.png [--scale N]\n"
     "NAME is a component class (TTwirlix) or a bitmap resource (TTWIRLIX). Each pixel\n"
     "becomes an N x N square (1 to 64, default 8).\n",
     run_bitmap},
    {"new-form", "write a form file holding a component",
     "usage: twirlix-designer new-form --out FILE [--name Form1] [--left X] [--top Y]\n"
     "                                 [--width 640] [--height 480] [--component TTwirlix]\n"
     "                                 [--component-name Twirlix1] [--set PROPERTY=VALUE]...\n"
     "Makes a form of that geometry with one component on it, assigns each --set value\n"
     "through the component's published setter, in the order given, and writes the form file\n"
     "with every published property. Text values may be given plain (Rastr.rrr) or as\n"
     "form-file literals. A value the setter refuses is reported with the setter's message,\n"
     "then in English, and nothing is written (exit status 2).\n",
     run_new_form},
    {"read-form", "read a form file and show the values it loads",
     "usage: twirlix-designer read-form FILE\n"
     "Reads the form file, assigning the stored values through the published setters in\n"
     "their table order, and prints the form with the values its components hold afterwards.\n"
     "A stored value a setter refuses is reported on standard error with the setter's message,\n"
     "then in English; the property keeps the value it held, and the form is still printed.\n",
     run_read_form},
}};

std::string main_help() {
  std::string text =
      "usage: twirlix-designer [--generation 7|6|5] [--package FILE]... COMMAND [ARGS]\n"
      "       twirlix-designer COMMAND --help\n"
      "       twirlix-designer --version\n\n"
      "A command-line form designer. Every run starts a host of the given generation\n"
      "(default 7) and installs the packages named with --package; without one it installs\n"
      "PacTwirlixD<generation>.so from beside the designer or from where it was built.\n\n"
      "commands:\n";
  for (const Command& command : commands) {
    text += "  " + std::string(command.name);
    // Pads names to a 12-column field so that the summaries line up: "new-form" has 8 letters and
    // gets 4 spaces. The subtraction is unsigned, so a name longer than 12 would wrap to a huge
    // count and make the string constructor throw.
    text += std::string(12 - command.name.size(), ' ') + std::string(command.summary) + "\n";
  }
  text +=
      "\nExit status: 0 on success, 1 when a package, a file or an output cannot be used, 2 for\n"
      "a wrong command line or a value a setter refuses.\n\n"
      "examples:\n"
      "  twirlix-designer new-form --out form.dfm --width 320 --height 240 --set WdminCreate=8 \\\n"
      "      --set DobwdCreate=8 --set WdminClose=8 --set DobwdClose=8\n"
      "  twirlix-designer read-form form.dfm\n";
  return text;
}

// Matches the whole name exactly, case included. The pointer leads into the constant table, so it
// stays valid for the whole run; null means no such command.
const Command* find_command(std::string_view name) {
  const auto it = std::find_if(commands.begin(), commands.end(),
                               [&](const Command& command) { return command.name == name; });
  return it == commands.end() ? nullptr : &*it;
}

int run(std::vector<std::string> words) {
  ArgumentList arguments(std::move(words));
  // Looked at before anything else is checked, so the version is printed even beside an unknown
  // command.
  if (arguments.take_flag("--version")) {
    std::cout << tools::common::version_text("twirlix-designer");
    return 0;
  }
  const bool help = arguments.take_flag("--help") || arguments.take_flag("-h");
  // The program's own options must be gone before the first word is examined: `--generation 6
  // list` leaves `list` in front, where otherwise `--generation` would be refused as unknown. The
  // number itself is parsed only once a command is about to run.
  const std::optional<std::string> generation_text = arguments.take_value("--generation");
  const std::vector<std::string> package_words = arguments.take_values("--package");

  // What is left: the command, its own options and its positional words.
  const std::vector<std::string>& remaining = arguments.words();
  // An option still in front was taken by none of the calls above, so a command's own option
  // placed before its name, as in `--out form.dfm new-form`, ends here as unknown.
  if (remaining.empty() || remaining.front().starts_with("--")) {
    if (help) {
      std::cout << main_help();
      return 0;
    }
    throw tools::common::usage_error(remaining.empty() ? "no command given; see twirlix-designer --help"
                                                       : "unknown option " + remaining.front());
  }
  const std::string name = remaining.front();
  // `help` is not in the table, so it is handled before the lookup. `help new-form` prints that
  // command's usage; a name that is not found falls back to the general help, still with status 0.
  if (name == "help") {
    const Command* command = remaining.size() > 1 ? find_command(remaining[1]) : nullptr;
    std::cout << (command != nullptr ? std::string(command->usage) : main_help());
    return 0;
  }
  const Command* command = find_command(name);
  if (command == nullptr)
    throw tools::common::usage_error("unknown command " + name + "; see twirlix-designer --help");
  // Answered before the generation is parsed and a `Session` is made, so asking for usage depends
  // on neither.
  if (help) {
    std::cout << command->usage;
    return 0;
  }
  const int generation = generation_text ? parse_int("--generation", *generation_text, 5, 7) : 7;
  // Copies the words after the name: `new-form --out form.dfm` passes on `--out` and `form.dfm`.
  // Options in them that are unknown are left for the command to refuse.
  ArgumentList command_arguments(std::vector<std::string>(remaining.begin() + 1, remaining.end()));
  Session session(generation,
                  std::vector<std::filesystem::path>(package_words.begin(), package_words.end()));
  command->run(session, command_arguments, std::cout);
  return 0;
}

}  // namespace
}  // namespace tools::designer

int main(int argc, char** argv) {
  tools::common::remove_on_signals();  // no half-written output left behind by an interrupt
  try {
    const int code = tools::designer::run(std::vector<std::string>(argv + 1, argv + argc));
    // What was printed must have reached standard output (not a full disk or /dev/full).
    errno = 0;
    // Help and version output pass through this check too. If an earlier write had already put the
    // stream in a failed state, the flush attempts nothing and `errno` stays 0, so the message
    // then carries no reason. The throw is caught by the first handler below and gives status 1.
    if (!std::cout.flush()) {
      const int error = errno;
      throw tools::common::failure(std::string("cannot write to standard output") +
                                   (error != 0 ? std::string(": ") + std::strerror(error) : ""));
    }
    return code;
  } catch (const tools::common::ToolError& error) {
    // This handler has to stand before the one for `std::exception`, a base of `ToolError`, or a
    // usage error would exit with 1 instead of 2. Messages up to 600 bytes are shown whole.
    tools::designer::report(tools::common::shortened(error.what()));
    return static_cast<int>(error.code());
  } catch (const std::exception& error) {
    // Whatever else a command lets through, such as a failed allocation, becomes a message and
    // status 1 instead of terminating the process.
    tools::designer::report(tools::common::shortened(error.what()));
    return static_cast<int>(tools::common::ExitCode::failure);
  }
}
