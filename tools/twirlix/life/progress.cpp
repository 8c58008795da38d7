/*
 * Limits how often status text reaches standard error, by the time since construction and since
 * the last print. A caller builds the text with progress_text() and passes it to update(), which
 * prints or drops it.
 */
#include "tools/twirlix/life/progress.h"

#include <unistd.h>

#include <cstdio>

namespace tools::twirlix {
namespace {

constexpr auto kQuiet = std::chrono::seconds(1);
constexpr auto kTerminalEvery = std::chrono::milliseconds(250);
constexpr auto kLogEvery = std::chrono::seconds(5);

}  // namespace

std::string progress_text(const std::string& work, const std::string& item, long long done,
                          long long total) {
  std::string text = work + ": " + item + " " + std::to_string(done);
  if (total > 0 && done <= total) {
    text += " of " + std::to_string(total) + " (" + std::to_string(done * 100 / total) + "%)";
  }
  return text;
}

Progress::Progress() : started_(Clock::now()), terminal_(isatty(STDERR_FILENO) == 1) {}

void Progress::clear() {
  // Only a terminal print opens a line, so a log never receives the escape codes.
  if (!line_open_) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  line_open_ = false;
}

void Progress::update(const std::string& state, bool step) {
  const Clock::time_point now = Clock::now();
  if (now - started_ < kQuiet) return;
  // last_shown_ means nothing before the first print, hence the test of shown_ ahead of it.
  if (!step && shown_ && now - last_shown_ < (terminal_ ? kTerminalEvery : kLogEvery)) return;
  shown_ = true;
  last_shown_ = now;
  if (terminal_) {
    std::fprintf(stderr, "\r\033[Ktwirlix: %s", state.c_str());
    line_open_ = true;
  } else {
    std::fprintf(stderr, "twirlix: %s\n", state.c_str());
  }
  std::fflush(stderr);
}

}  // namespace tools::twirlix
