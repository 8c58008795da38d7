// The command line of twirlix-play.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tools::play_windows {

struct PlayOptions {
  int left = 120;
  int top = 90;
  int width = 400;
  int height = 300;
  int showings = 2;
  int shown_ms = 1500;             // how long each showing keeps the form on the screen
  unsigned frame_pause = 10;       // DobsleepCreate and DobsleepClose
  std::uint16_t start_width = 16;  // WdminCreate and WdminClose
  std::int32_t width_step = 6;     // DobwdCreate and DobwdClose
  bool help = false;
};

// The options, or nullopt with `error` saying what is wrong.
std::optional<PlayOptions> parse_options(const std::vector<std::string>& arguments,
                                         std::string& error);

extern const char* const usage;

}  // namespace tools::play_windows
