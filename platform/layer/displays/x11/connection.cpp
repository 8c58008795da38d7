#include "platform/layer/displays/x11/connection.h"

#include <algorithm>
#include <vector>

#include "platform/x11_display.h"

namespace platform::layer::x11 {
namespace {

// Xlib's error handlers are process-wide, so this state is too: the innermost trap alive (traps
// nest on the one thread that draws), our own connections, and the handlers that were in place
// before ours, which still answer for every other connection of the process.
struct ErrorHandling {
  ErrorTrap* innermost = nullptr;
  std::vector<::Display*> ours;
  XErrorHandler previous_error = nullptr;
  XIOErrorHandler previous_io = nullptr;
};

ErrorHandling& handling() {
  static ErrorHandling state;
  return state;
}

bool is_ours(::Display* display) {
  const std::vector<::Display*>& ours = handling().ours;
  return std::find(ours.begin(), ours.end(), display) != ours.end();
}

// A lost connection of ours is told to its own exit handler, which keeps the process alive;
// nothing needs saying here.
int on_io_error(::Display* display) {
  if (!is_ours(display) && handling().previous_io != nullptr) {
    return handling().previous_io(display);
  }
  return 0;
}

// Puts our handlers in place, keeping whatever the application installed meanwhile as the
// handler for its own connections. Called for every connection and every trap: it costs no
// request, and an application may set its handler after our connection was made.
void install_handlers() {
  ErrorHandling& state = handling();
  const XErrorHandler error = XSetErrorHandler(&record_error);
  if (error != &record_error) state.previous_error = error;
  const XIOErrorHandler io = XSetIOErrorHandler(&on_io_error);
  if (io != &on_io_error) state.previous_io = io;
}

}  // namespace

int record_error(::Display* display, XErrorEvent* event) {
  for (ErrorTrap* trap = handling().innermost; trap != nullptr; trap = trap->outer_) {
    if (trap->connection_.get() != display || event->serial < trap->first_serial_) continue;
    if (trap->error_code_ == 0) trap->error_code_ = event->error_code;
    return 0;
  }
  if (!is_ours(display) && handling().previous_error != nullptr) {
    return handling().previous_error(display, event);
  }
  // An error of ours outside any trap came from a request whose result nobody examines: that
  // request simply did nothing.
  return 0;
}

X11Connection::X11Connection(const std::string& name) {
  if (name.empty()) throw X11Error("no X display was named");
  install_handlers();
  display_ = XOpenDisplay(name.c_str());
  if (display_ == nullptr) throw X11Error("cannot open the X display '" + name + "'");
  handling().ours.push_back(display_);
  XSetIOErrorExitHandler(display_, &X11Connection::lost, this);
}

X11Connection::~X11Connection() {
  // Closing a broken connection only frees Xlib's memory; it sends nothing.
  XCloseDisplay(display_);
  std::vector<::Display*>& ours = handling().ours;
  ours.erase(std::remove(ours.begin(), ours.end(), display_), ours.end());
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
      outer_(handling().innermost) {
  install_handlers();
  handling().innermost = this;
}

ErrorTrap::~ErrorTrap() {
  handling().innermost = outer_;
}

bool ErrorTrap::failed() {
  connection_.sync();
  return error_code_ != 0 || !connection_.alive();
}

}  // namespace platform::layer::x11
