// A count with its noun, singular for one: "1 frame", "0 frames", "23 frames".
#pragma once

#include <string>

namespace tools::common {

template <class Count>
std::string counted(Count count, const std::string& noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

}  // namespace tools::common
