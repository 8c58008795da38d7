// The twirlix commands. Each takes the words after its name, writes its results on standard
// output, and throws ToolError for anything the user got wrong; main() reports it.
#pragma once

#include <string>
#include <vector>

namespace tools::twirlix {

using Words = std::vector<std::string>;

void run_render(const Words& words);
void run_play(const Words& words);
void run_raster(const Words& words);
void run_schedule(const Words& words);

std::string main_help();

}  // namespace tools::twirlix
