#include "platform/linux/x11_connection.h"

#include "platform/x11_display.h"

namespace platform::x11 {
namespace {

// The innermost trap alive; traps nest on the one thread that draws. This and the handlers
// below are process-wide because Xlib's error handlers are.
ErrorTrap*& innermost_trap() {
  static ErrorTrap* trap = nullptr;
  return trap;
}

// A lost connection is told to the connection's own exit handler, which keeps the process
// alive; nothing needs saying here.
int quiet_io_error(::Display*) {
  return 0;
}

}  // namespace

int record_error(::Display* display, XErrorEvent* event) {
  for (ErrorTrap* trap = innermost_trap(); trap != nullptr; trap = trap->outer_) {
    if (trap->connection_.get() != display || event->serial < trap->first_serial_) continue;
    if (trap->error_code_ == 0) trap->error_code_ = event->error_code;
    return 0;
  }
  // An error outside any trap came from a request whose result nobody examines: that request
  // simply did nothing.
  return 0;
}

X11Connection::X11Connection(const std::string& name) {
  if (name.empty()) throw X11Error("no X display was named");
  XSetErrorHandler(&record_error);
  XSetIOErrorHandler(&quiet_io_error);
  display_ = XOpenDisplay(name.c_str());
  if (display_ == nullptr) throw X11Error("cannot open the X display '" + name + "'");
  XSetIOErrorExitHandler(display_, &X11Connection::lost, this);
}

X11Connection::~X11Connection() {
  // Closing a broken connection only frees Xlib's memory; it sends nothing.
  XCloseDisplay(display_);
}

void X11Connection::sync() const {
  if (alive_) XSync(display_, False);
}

void X11Connection::lost(::Display*, void* self) {
  static_cast<X11Connection*>(self)->alive_ = false;
}

ErrorTrap::ErrorTrap(const X11Connection& connection)
    : connection_(connection),
      first_serial_(NextRequest(connection.get())),
      outer_(innermost_trap()) {
  innermost_trap() = this;
}

ErrorTrap::~ErrorTrap() {
  innermost_trap() = outer_;
}

bool ErrorTrap::failed() {
  connection_.sync();
  return error_code_ != 0 || !connection_.alive();
}

}  // namespace platform::x11
