/*
 * Forwards to the platform's reason reporting; this layer holds no state of its own.
 */
#include "component/why_nothing_played.h"

#include "platform/why_report.h"

void report_why_nothing_played(bool on) {
  platform::set_why_reporting(on);
}

std::string why_nothing_played() {
  return platform::last_why();
}

void forget_why_nothing_played() {
  platform::clear_last_why();
}
