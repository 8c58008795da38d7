/*
 * Places the tests' form at (12, 34) and turns char8_t literals into std::string.
 */
#include "component_fixture.h"

#include <stdlib.h>

namespace component_test {

std::string utf8(const char8_t* text) {
  return reinterpret_cast<const char*>(text);
}

ComponentTest::ComponentTest(int form_width, int form_height) {
  form_.SetBounds(12, 34, form_width, form_height);
}

}  // namespace component_test
