// Progress on standard error for work that takes more than a moment: nothing for the first
// second, then the latest state, rewritten in place on a terminal (at most four times a second)
// or as a line every few seconds otherwise. Quick runs, the tests' among them, print nothing. Work
// whose total is known says how far it is: "rendering the opening: frame 12 of 23 (52%)".
#pragma once

#include <chrono>
#include <string>

namespace tools::twirlix {

// "WORK: ITEM DONE of TOTAL (SHARE%)", the share rounded down; "WORK: ITEM DONE" when the total is
// not known (0) or the work went past it.
std::string progress_text(const std::string& work, const std::string& item, long long done,
                          long long total);

class Progress {
 public:
  Progress();
  ~Progress() { clear(); }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // `step` marks a new stage of the work, shown even when the last state was shown just now.
  void update(const std::string& state, bool step = false);
  // Wipes the line shown on the terminal, so that other output can follow; later updates show
  // again.
  void clear();

 private:
  using Clock = std::chrono::steady_clock;
  Clock::time_point started_;
  Clock::time_point last_shown_;
  bool terminal_;
  bool line_open_ = false;
  bool shown_ = false;
};

}  // namespace tools::twirlix
