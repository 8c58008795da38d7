#include "tools/play_windows/options.h"

#include <charconv>

namespace tools::play_windows {
namespace {

bool read_number(const std::string& text, long long low, long long high, long long& value) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && stop == end && value >= low && value <= high;
}

}  // namespace

const char* const usage =
    "usage: twirlix-play [--left X] [--top Y] [--width W] [--height H] [--showings N]\n"
    "                    [--shown-ms MS] [--frame-pause MS] [--start-width W] [--width-step S]\n"
    "Shows a form N times (default 2) on the screen with a TTwirlix on it: the first showing at\n"
    "a size with no stored picture stores it, every later one plays the opening and the closing\n"
    "effect. The stored pair stays in the temporary directory, as an application leaves it.\n";

std::optional<PlayOptions> parse_options(const std::vector<std::string>& arguments,
                                         std::string& error) {
  PlayOptions options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& name = arguments[i];
    if (name == "--help" || name == "-h") {
      options.help = true;
      continue;
    }
    if (i + 1 == arguments.size()) {
      error = name + " needs a value";
      return std::nullopt;
    }
    const std::string& text = arguments[++i];
    long long value = 0;
    const auto take = [&](long long low, long long high) {
      if (read_number(text, low, high, value)) return true;
      error = name + " takes a whole number from " + std::to_string(low) + " to " +
              std::to_string(high) + ", not \"" + text + "\"";
      return false;
    };
    if (name == "--left" || name == "--top") {
      if (!take(-32768, 32767)) return std::nullopt;
      (name == "--left" ? options.left : options.top) = static_cast<int>(value);
    } else if (name == "--width" || name == "--height") {
      if (!take(8, 4096)) return std::nullopt;
      (name == "--width" ? options.width : options.height) = static_cast<int>(value);
    } else if (name == "--showings") {
      if (!take(1, 100)) return std::nullopt;
      options.showings = static_cast<int>(value);
    } else if (name == "--shown-ms") {
      if (!take(0, 60000)) return std::nullopt;
      options.shown_ms = static_cast<int>(value);
    } else if (name == "--frame-pause") {
      if (!take(0, 1000)) return std::nullopt;
      options.frame_pause = static_cast<unsigned>(value);
    } else if (name == "--start-width") {
      if (!take(1, 65535)) return std::nullopt;
      options.start_width = static_cast<std::uint16_t>(value);
    } else if (name == "--width-step") {
      if (!take(1, 65535)) return std::nullopt;
      options.width_step = static_cast<std::int32_t>(value);
    } else {
      error = "unknown option " + name;
      return std::nullopt;
    }
  }
  return options;
}

}  // namespace tools::play_windows
