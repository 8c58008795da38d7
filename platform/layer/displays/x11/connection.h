// X11Connection: one connection to an X server, closed with the object.
//
// Xlib reports protocol errors to a process-wide handler and, by default, exits the process on
// them and on a lost connection. On our connections every error is recorded instead: a caller
// wraps the requests whose failure it must know of in an ErrorTrap, and once the connection
// breaks, alive() turns false and Xlib's calls on it return without doing anything. The
// application's other connections keep the handlers they had.
#pragma once

#include <X11/Xlib.h>

#include <string>

namespace platform::layer::x11 {

class X11Connection {
 public:
  explicit X11Connection(const std::string& name);  // throws X11Error
  ~X11Connection();
  X11Connection(const X11Connection&) = delete;
  X11Connection& operator=(const X11Connection&) = delete;

  ::Display* get() const { return display_; }
  bool alive() const { return alive_; }
  int screen() const { return DefaultScreen(display_); }
  ::Window root() const { return RootWindow(display_, screen()); }

  // XSync when the connection still stands.
  void sync() const;

 private:
  static void lost(::Display* display, void* self);

  ::Display* display_ = nullptr;
  bool alive_ = true;
};

// Collects the protocol errors of the requests made during its life. failed() waits for the
// server to have answered them all.
class ErrorTrap {
 public:
  explicit ErrorTrap(const X11Connection& connection);
  ~ErrorTrap();
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;

  bool failed();
  int error_code() const { return error_code_; }

 private:
  const X11Connection& connection_;
  unsigned long first_serial_;
  int error_code_ = 0;
  ErrorTrap* outer_;
  friend int record_error(::Display*, XErrorEvent*);
};

int record_error(::Display* display, XErrorEvent* event);

}  // namespace platform::layer::x11
