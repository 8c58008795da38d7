#include "capi/live_display.h"

#include "capi/boundary.h"
#include "platform/display.h"
#ifdef TWIRLIX_C_API_X11
#include "platform/x11_display.h"
#endif

namespace capi {

void require_live_display() {
#ifdef TWIRLIX_C_API_X11
  const auto* x11 =
      dynamic_cast<const platform::X11Display*>(platform::installed_display_or_null());
  if (x11 != nullptr && !x11->connected())
    throw Failure(TWIRLIX_DISPLAY_LOST,
                  "the X server the forms are on has gone (closed or died): nothing more can be "
                  "drawn there; free the forms and choose a display again");
#endif
}

}  // namespace capi
