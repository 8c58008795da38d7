// WinScreen: the fixture of the tests that need a real screen (an X display under Wine). Without
// one they are skipped with a message, except under CI (CI=true), where that is a failure: the
// CI script runs them under xvfb-run.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

class WinScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have_x_display()) {
      if (on_ci()) FAIL() << "no X display: the CI script runs these tests under xvfb-run";
      GTEST_SKIP() << "no X display: run under xvfb-run -a";
    }
  }

 private:
  static bool on_ci() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string(ci) == "true";
  }
  static bool have_x_display() {
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != '\0';
  }
};
