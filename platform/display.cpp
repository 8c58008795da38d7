// The current Display and the scope that puts one in place.
#include "platform/display.h"

#include <string>
#include <utility>

#include "platform/default_display.h"
#include "platform/why_report.h"

namespace platform {
namespace {

// The one slot for the current display, empty until first filled; it is returned by reference so
// that callers can fill or swap it in place.
std::unique_ptr<Display>& installed_display() {
  static std::unique_ptr<Display> display;
  return display;
}

}  // namespace

HWND Display::adopt_window(std::uint64_t native_id) {
  report_why("no window adopted: the current display has no windows of other programs to adopt " +
             std::to_string(native_id) +
             " from (the headless screen, unless another was chosen): choose the X11 display "
             "before adopting a window");
  return nullptr;
}

void Display::write_changed(int x, int y, const Surface& source, Rect /*changed*/) {
  write(x, y, source);
}

Surface Display::snapshot() const {
  Surface screen(width(), height());
  read(0, 0, screen);
  return screen;
}

Display& current_display() {
  std::unique_ptr<Display>& display = installed_display();
  // The slot is null on first use and again after set_display(nullptr); either way a default is
  // made here.
  if (!display) display = make_default_display();
  return *display;
}

Display* installed_display_or_null() {
  return installed_display().get();
}

std::unique_ptr<Display> set_display(std::unique_ptr<Display> display) {
  return std::exchange(installed_display(), std::move(display));
}

DisplayScope::DisplayScope(std::unique_ptr<Display> display)
    : previous_(set_display(std::move(display))) {}

// Dropping what set_display returns destroys the display installed until now. Nested scopes must
// end in reverse order, since each puts back what it found, null included.
DisplayScope::~DisplayScope() {
  set_display(std::move(previous_));
}

}  // namespace platform
