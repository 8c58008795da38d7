// Names for the cases of a parameterised test. ctest, `ctest -R` and gtest's failure lines show a
// case by its name, so each name says which case it is, stays the same from build to build, and
// holds only what gtest accepts in one: letters, digits and underscores.
//
// Every parameter type also has a PrintTo, which gtest uses for "where GetParam() = ..." and which
// NameFromPrintTo turns into the case's name; CMake's gtest_discover_tests is told
// NO_PRETTY_VALUES, so it adds nothing of its own to the names.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace twirlix_test {

// `text` as a case name: letters and digits kept, a minus sign before a digit spelled "minus",
// every other run of characters one underscore, none at either end ("-2, 1 x 3" gives
// "minus2_1_x_3").
inline std::string case_name(std::string_view text) {
  std::string name;
  bool gap = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const bool minus =
        c == '-' && i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]));
    if (!std::isalnum(c) && !minus) {
      gap = true;
      continue;
    }
    if (gap && !name.empty()) name += '_';
    gap = false;
    name += minus ? std::string("minus") : std::string(1, static_cast<char>(c));
  }
  return name;
}

// A name generator for INSTANTIATE_TEST_SUITE_P: each case is named after what its PrintTo
// prints. gtest refuses two cases of one name, so the printed texts must differ.
struct NameFromPrintTo {
  template <class Param>
  std::string operator()(const testing::TestParamInfo<Param>& tested) const {
    return case_name(testing::PrintToString(tested.param));
  }
};

}  // namespace twirlix_test
