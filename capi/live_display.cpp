#include "capi/live_display.h"

#include "capi/boundary.h"
#include "platform/display.h"

namespace capi {

void require_live_display() {
  // Only a display with a connection can lose it; the others are always connected.
  const platform::Display* display = platform::installed_display_or_null();
  if (display != nullptr && !display->connected())
    throw Failure(TWIRLIX_DISPLAY_LOST,
                  "the X server the forms are on has gone (closed or died): nothing more can be "
                  "drawn there; free the forms and choose a display again");
}

}  // namespace capi
