#include "platform/layer/displays/x11/xwayland_mode.h"

#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <memory>
#include <string_view>

namespace platform::layer::x11 {
namespace {

struct ResourcesDeleter {
  void operator()(XRRScreenResources* resources) const { XRRFreeScreenResources(resources); }
};
struct OutputDeleter {
  void operator()(XRROutputInfo* output) const { XRRFreeOutputInfo(output); }
};
struct ImageDeleter {
  void operator()(XImage* image) const { XDestroyImage(image); }
};

bool has_xwayland_output(const X11Connection& connection) {
  ::Display* display = connection.get();
  int event_base = 0, error_base = 0;
  if (!XRRQueryExtension(display, &event_base, &error_base)) return false;
  ErrorTrap trap(connection);
  const std::unique_ptr<XRRScreenResources, ResourcesDeleter> resources(
      XRRGetScreenResourcesCurrent(display, connection.root()));
  if (resources == nullptr || trap.failed()) return false;
  constexpr std::string_view prefix = "XWAYLAND";
  for (int i = 0; i < resources->noutput; ++i) {
    const std::unique_ptr<XRROutputInfo, OutputDeleter> output(
        XRRGetOutputInfo(display, resources.get(), resources->outputs[i]));
    if (output == nullptr || output->name == nullptr) continue;
    if (std::string_view(output->name, static_cast<std::size_t>(output->nameLen))
            .starts_with(prefix))
      return true;
  }
  return false;
}

bool root_unreadable(const X11Connection& connection) {
  ErrorTrap trap(connection);
  const std::unique_ptr<XImage, ImageDeleter> image(
      XGetImage(connection.get(), connection.root(), 0, 0, 1, 1, AllPlanes, ZPixmap));
  return trap.failed() || image == nullptr;
}

}  // namespace

ServerKind detect_server_kind(const X11Connection& connection) {
  ServerKind kind;
  if (!connection.alive()) return kind;
  kind.xwayland_outputs = has_xwayland_output(connection);
  kind.root_unreadable = root_unreadable(connection);
  if (kind.xwayland_outputs || kind.root_unreadable) kind.mode = ServerMode::rootless;
  return kind;
}

std::string_view describe(const ServerKind& kind) {
  if (kind.mode == ServerMode::screen) return "the X display shows its screen on the root window";
  if (kind.xwayland_outputs)
    return "the X display is rootless Xwayland: its screen cannot be read, so the form's picture "
           "comes from its own window and the frames show through a transparent window";
  return "the X display's root window cannot be read: the form's picture comes from its own "
         "window and the frames show through a transparent window";
}

}  // namespace platform::layer::x11
