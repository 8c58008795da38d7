#include "platform/why_report.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

namespace platform {
namespace {

// -1: not decided yet (the environment is read at the first report), 0 off, 1 on.
std::atomic<int> g_reporting{-1};
std::mutex g_mutex;
WhyListener g_listener;
std::string g_last;

bool environment_asks() {
  const char* value = std::getenv("TWIRLIX_DEBUG");
  return value != nullptr && std::strcmp(value, "0") != 0 && value[0] != '\0';
}

bool reporting_now() {
  int state = g_reporting.load(std::memory_order_relaxed);
  if (state < 0) {
    int decided = environment_asks() ? 1 : 0;
    g_reporting.compare_exchange_strong(state, decided);
    state = g_reporting.load(std::memory_order_relaxed);
  }
  return state == 1;
}

}  // namespace

void report_why(std::string_view why) {
  const bool shown = reporting_now();
  std::lock_guard lock(g_mutex);
  g_last.assign(why);
  if (g_listener) {
    g_listener(why);
  } else if (shown) {
    std::fprintf(stderr, "twirlix: %.*s\n", static_cast<int>(why.size()), why.data());
    std::fflush(stderr);
  }
}

void set_why_reporting(bool on) {
  g_reporting.store(on ? 1 : 0);
}

bool why_reporting() {
  return reporting_now();
}

void set_why_listener(WhyListener listener) {
  std::lock_guard lock(g_mutex);
  g_listener = std::move(listener);
}

std::string last_why() {
  std::lock_guard lock(g_mutex);
  return g_last;
}

void clear_last_why() {
  std::lock_guard lock(g_mutex);
  g_last.clear();
}

}  // namespace platform
