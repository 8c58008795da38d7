// The X11 display of a build configured without it (TWIRLIX_X11=OFF): the name stays in the
// table of displays and every way to one says why there is none, so a program asking for the
// real screen fails with that reason instead of drawing on a headless one.
#include "platform/layer.h"
#include "platform/x11_display.h"

namespace platform::layer::x11 {
namespace {

constexpr std::string_view reason =
    "this build has no X11 display: it was configured with -DTWIRLIX_X11=OFF";

}  // namespace

std::string_view unavailable() {
  return reason;
}

std::unique_ptr<Display> make(const DisplayRequest& /*request*/) {
  throw X11Error(std::string(reason));
}

}  // namespace platform::layer::x11

namespace platform {

std::unique_ptr<X11Display> make_x11_display(const X11Options& /*options*/) {
  throw X11Error(std::string(layer::x11::reason));
}

}  // namespace platform
