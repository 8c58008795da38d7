// The event log that the fixture packages report to, through a function this program exports.
#pragma once

#include <string>
#include <vector>

namespace package_test {

// What the fixture packages reported since the last call, in order.
std::vector<std::string> take_fixture_events();

}  // namespace package_test
