// The ways of doing one job that this machine runs, picked once from all of them in their order
// (the plainest first, the preferred last), for the dispatchers that choose by the processor.
#pragma once

#include <array>
#include <cstddef>
#include <span>

namespace platform::machine {

template <class Way, std::size_t N>
class Runnable {
 public:
  // Keeps each of `all` for which `runs(way)` holds, in order.
  template <class Runs>
  Runnable(const std::array<Way, N>& all, Runs runs) {
    for (const Way way : all) {
      if (runs(way)) ways_[count_++] = way;
    }
  }

  std::span<const Way> ways() const { return std::span<const Way>(ways_.data(), count_); }

 private:
  std::array<Way, N> ways_{};
  std::size_t count_ = 0;
};

}  // namespace platform::machine
