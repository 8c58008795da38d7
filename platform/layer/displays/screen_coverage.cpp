// The current display decides: only one that cannot read the screen asks for coverage.
#include "platform/screen_coverage.h"

#include "platform/display.h"

namespace platform {

bool screen_wants_coverage() {
  const Display* display = installed_display_or_null();
  return display != nullptr && display->wants_coverage();
}

void set_screen_coverage(int left, int top, const Surface& marks) {
  if (Display* display = installed_display_or_null()) display->set_coverage(left, top, marks);
}

}  // namespace platform
