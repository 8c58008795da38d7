// XServer: a private Xvfb for one test, and the X clients a test runs on it (a compositing
// manager, another program's window). Xvfb picks a free display itself (-displayfd), so tests
// never fight over a display number; everything started is stopped by its process id.
//
// When Xvfb cannot be started, X tests skip with the reason on a developer's machine and fail
// under CI (CI=true), where the server must be there: see X_SERVER_OR_SKIP.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace test_support {

// A child process, killed and reaped with the object.
class ChildProcess {
 public:
  ChildProcess() = default;
  // Starts `argv` with DISPLAY set to `display` (none when empty), its output thrown away;
  // pid() is -1 if it could not be run. It ends with the test's process if that dies first.
  // With `own_group` it leads a process group of its own, which stop() ends as a whole: for a
  // program that starts helpers of its own (a session bus and the program on it).
  ChildProcess(const std::vector<std::string>& argv, const std::string& display,
               bool own_group = false);
  ~ChildProcess();
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;

  pid_t pid() const { return pid_; }
  bool running() const;
  void stop();  // SIGTERM (to the group it leads, if any), then waits
  int wait();   // until it ends by itself: its exit status, or -1 if it did not exit normally

 private:
  pid_t pid_ = -1;
  bool own_group_ = false;
};

struct XServerOptions {
  int width = 640;
  int height = 480;
  bool shared_memory = true;  // false starts the server without MIT-SHM, as a remote one is
};

class XServer {
 public:
  explicit XServer(const XServerOptions& options = {});
  ~XServer() = default;

  bool started() const { return !display_.empty(); }
  const std::string& display() const { return display_; }  // ":N"
  const std::string& failure() const { return failure_; }  // why it did not start
  pid_t pid() const { return server_.pid(); }
  void kill_server() { server_.stop(); }

  // Runs an X client on this server; the caller keeps it alive as long as needed.
  ChildProcess run(const std::vector<std::string>& argv, bool own_group = false) const;

 private:
  ChildProcess server_;
  std::string display_;
  std::string failure_;
};

// True under CI, where a missing X server is a failure rather than a reason to skip.
bool x_server_required();

// Waits until a compositing manager holds the screen's compositing selection and has had a
// moment for its first full repaint; false if none came.
bool wait_for_compositor(const std::string& display);

// Waits until a window manager holds the screen's WM_S0 selection and has had a moment to get
// ready to manage windows; false if none came.
bool wait_for_window_manager(const std::string& display);

// Waits until a viewable client window whose name is `name` exists on the server, a child of
// the root or inside a window manager's frame; its id, or 0.
// Waits up to `timeout_ms` until some client owns the selection `name` ("_NET_WM_CM_S0" for a
// compositing manager, "WM_S0" for a window manager).
bool wait_for_selection(const std::string& display, const std::string& name, int timeout_ms);

// Whether `program` is found on $PATH.
bool program_installed(const std::string& program);

// Waits until a top-level window whose name is `name` exists on the server; its id, or 0.
unsigned long wait_for_window(const std::string& display, const std::string& name);

}  // namespace test_support

// In a test body: a started server or the test ends, skipped (or failed under CI).
#define X_SERVER_OR_SKIP(server)                                                  \
  do {                                                                            \
    if (!(server).started()) {                                                    \
      if (::test_support::x_server_required())                                    \
        FAIL() << "CI=true but no X server: " << (server).failure();              \
      GTEST_SKIP() << "no X server for this test (" << (server).failure() << ")"; \
    }                                                                             \
  } while (false)
