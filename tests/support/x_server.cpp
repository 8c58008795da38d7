#include "tests/support/x_server.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

extern char** environ;

namespace test_support {
namespace {

constexpr int start_timeout_ms = 15000;

std::vector<std::string> environment_with_display(const std::string& display) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, "DISPLAY=", 8) != 0) env.emplace_back(*entry);
  }
  if (!display.empty()) env.push_back("DISPLAY=" + display);
  return env;
}

std::vector<char*> pointers(std::vector<std::string>& words) {
  std::vector<char*> result;
  for (std::string& word : words) result.push_back(word.data());
  result.push_back(nullptr);
  return result;
}

// Reads what Xvfb writes on its -displayfd pipe: the display number and a newline.
std::string read_display_number(int fd) {
  std::string number;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(start_timeout_ms);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) continue;
    char c = 0;
    if (read(fd, &c, 1) != 1) break;
    if (c == '\n') return number;
    number += c;
  }
  return std::string();
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& display,
                           bool own_group)
    : own_group_(own_group) {
  std::vector<std::string> args = argv;
  std::vector<std::string> env = environment_with_display(display);
  std::vector<char*> arg_pointers = pointers(args);
  std::vector<char*> env_pointers = pointers(env);
  // Tells the parent whether exec worked: closed by a successful exec, an errno otherwise.
  int exec_status[2];
  if (pipe2(exec_status, O_CLOEXEC) != 0) return;
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    // A test that crashes must not leave its server running.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);
    if (own_group) setpgid(0, 0);
    // The clients' chatter would only clutter the test's output.
    const int quiet = open("/dev/null", O_WRONLY);
    if (quiet >= 0) {
      dup2(quiet, 1);
      dup2(quiet, 2);
    }
    execvpe(arg_pointers[0], arg_pointers.data(), env_pointers.data());
    const int error = errno;
    (void)!write(exec_status[1], &error, sizeof error);
    _exit(127);
  }
  close(exec_status[1]);
  // Also here, so that the group is there even before the child has run that far.
  if (pid > 0 && own_group) setpgid(pid, pid);
  int error = 0;
  const bool exec_failed = pid > 0 && read(exec_status[0], &error, sizeof error) > 0;
  close(exec_status[0]);
  if (pid <= 0) return;
  if (exec_failed) {
    waitpid(pid, nullptr, 0);
    return;
  }
  pid_ = pid;
}

ChildProcess::~ChildProcess() {
  stop();
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), own_group_(other.own_group_) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    stop();
    pid_ = std::exchange(other.pid_, -1);
    own_group_ = other.own_group_;
  }
  return *this;
}

bool ChildProcess::running() const {
  return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0;
}

void ChildProcess::stop() {
  if (pid_ <= 0) return;
  // The group's id is its leader's pid: only what this child started is in it.
  kill(own_group_ ? -pid_ : pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

int ChildProcess::wait() {
  if (pid_ <= 0) return -1;
  int status = 0;
  const pid_t ended = waitpid(pid_, &status, 0);
  pid_ = -1;
  return ended > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

XServer::XServer(const XServerOptions& options) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) {
    failure_ = "cannot make a pipe";
    return;
  }
  std::vector<std::string> argv{
      "Xvfb", "-displayfd", std::to_string(pipe_fds[1]), "-screen", "0",
      std::to_string(options.width) + "x" + std::to_string(options.height) + "x24", "-nolisten",
      "tcp",
      // A server resets when its last client leaves, and refuses some of the connections made
      // while it does: a test that closes one display and opens the next would fail now and then.
      "-noreset"};
  if (!options.shared_memory) {
    argv.push_back("-extension");
    argv.push_back("MIT-SHM");
  }
  server_ = ChildProcess(argv, "");  // the pipe's write end is inherited: no O_CLOEXEC
  close(pipe_fds[1]);
  if (server_.pid() <= 0) {
    failure_ = "cannot run Xvfb (is the xvfb package installed?)";
  } else {
    const std::string number = read_display_number(pipe_fds[0]);
    if (number.empty()) {
      failure_ = "Xvfb did not report a display";
      server_.stop();
    } else {
      display_ = ":" + number;
    }
  }
  close(pipe_fds[0]);
}

ChildProcess XServer::run(const std::vector<std::string>& argv, bool own_group) const {
  return ChildProcess(argv, display_, own_group);
}

bool x_server_required() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::strcmp(ci, "true") == 0;
}

bool wait_for_selection(const std::string& display, const std::string& name, int timeout_ms) {
  ::Display* connection = XOpenDisplay(display.c_str());
  if (connection == nullptr) return false;
  const Atom selection = XInternAtom(connection, name.c_str(), False);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  bool owned = false;
  while (!owned && std::chrono::steady_clock::now() < deadline) {
    owned = XGetSelectionOwner(connection, selection) != 0;
    if (!owned) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  XCloseDisplay(connection);
  return owned;
}

namespace {

// The viewable window named `name` among `window`'s children and, one level down, inside the
// frames a manager puts around clients.
unsigned long find_named(::Display* connection, ::Window window, const std::string& name,
                         int depth) {
  ::Window root = 0, parent = 0;
  ::Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(connection, window, &root, &parent, &children, &count) == 0) return 0;
  unsigned long found = 0;
  for (unsigned i = 0; i < count && found == 0; ++i) {
    char* window_name = nullptr;
    XWindowAttributes attributes{};
    if (XFetchName(connection, children[i], &window_name) != 0 && window_name != nullptr) {
      if (name == window_name && XGetWindowAttributes(connection, children[i], &attributes) &&
          attributes.map_state == IsViewable)
        found = children[i];
      XFree(window_name);
    }
    if (found == 0 && depth > 0) found = find_named(connection, children[i], name, depth - 1);
  }
  if (children != nullptr) XFree(children);
  return found;
}

}  // namespace

bool wait_for_window_manager(const std::string& display) {
  const bool owned = wait_for_selection(display, "WM_S0", 5000);
  // openbox takes the selection before it is ready to manage windows: one mapped in between
  // stays unmanaged for good.
  if (owned) std::this_thread::sleep_for(std::chrono::milliseconds(500));
  return owned;
}

bool wait_for_compositor(const std::string& display) {
  const bool owned = wait_for_selection(display, "_NET_WM_CM_S0", 5000);
  // It paints the whole screen once it has started; a frame painted before that would be lost.
  if (owned) std::this_thread::sleep_for(std::chrono::milliseconds(300));
  return owned;
}

bool program_installed(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::string candidate = dirs.substr(start, end - start) + "/" + program;
    if (end > start && access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

unsigned long wait_for_window(const std::string& display, const std::string& name) {
  ::Display* connection = XOpenDisplay(display.c_str());
  if (connection == nullptr) return 0;
  unsigned long found = 0;
  for (int attempt = 0; attempt < 500 && found == 0; ++attempt) {
    found = find_named(connection, DefaultRootWindow(connection), name, 2);
    if (found == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  XCloseDisplay(connection);
  return found;
}

}  // namespace test_support
