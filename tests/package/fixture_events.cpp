#include <string>
#include <utility>
#include <vector>

#include "tests/package/fixture_events.h"

namespace {

std::vector<std::string>& events() {
  static std::vector<std::string> log;
  return log;
}

}  // namespace

// The fixture packages leave this undefined; the loader binds it to this program's, exported.
extern "C" void package_fixture_event(const char* event);
extern "C" void package_fixture_event(const char* event) {
  events().emplace_back(event);
}

std::vector<std::string> package_test::take_fixture_events() {
  return std::exchange(events(), {});
}
