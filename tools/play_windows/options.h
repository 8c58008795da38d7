// The command line of twirlix-play: the names of `twirlix play` wherever they mean the same on
// Windows (--size, --at, the property options and --turns, parsed by the same code), and two of
// its own for a person watching: how many showings, and how long each keeps the form shown.
#pragma once

#include <string>
#include <vector>

#include "tools/common/command_line/arguments.h"
#include "tools/common/properties/property_options.h"

namespace tools::play_windows {

struct PlayOptions {
  tools::common::Size size{400, 300};
  tools::common::Position at{120, 90};
  int showings = 2;
  int shown_ms = 1500;  // how long each showing keeps the form on the screen
  // The values given over the ones this program plays by default (the component's own start and
  // end both effects at the form's width, where there is nothing to see).
  tools::common::PropertyValues properties;
  bool help = false;
  bool version = false;
};

// Throws ToolError (usage) for a command line that does not fit.
PlayOptions parse_options(const std::vector<std::string>& arguments);

std::string usage();

}  // namespace tools::play_windows
