// The Windows screen is read and painted whole: it needs no coverage.
#include "platform/screen_coverage.h"

namespace platform {

bool screen_wants_coverage() {
  return false;
}

void set_screen_coverage(int /*left*/, int /*top*/, const Surface& /*marks*/) {}

}  // namespace platform
