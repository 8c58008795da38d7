// Every way the tests can compose a frame: the reference, the public fast entry points and each
// kernel this machine can run, so every table of cases runs against all of them.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "effect/Bitmap24.h"
#include "effect/compose/geometry.h"

namespace twirlix_test {

using ComposeFunction = std::function<effect::Bitmap24(
    const effect::Bitmap24& background, const effect::Bitmap24& frame,
    const effect::compose::FrameGeometry& geometry)>;

struct Composer {
  std::string name;
  ComposeFunction compose;
};

inline void PrintTo(const Composer& c, std::ostream* os) {
  *os << c.name;
}

std::vector<Composer> all_composers();
// All but the reference.
std::vector<Composer> fast_composers();

}  // namespace twirlix_test
