// What the designer says on standard error: every line of a message under its name, so that a
// refused value's two lines (the component's own, then the English) both say who speaks.
#pragma once

#include <string>

namespace tools::designer {

void report(const std::string& message);

}  // namespace tools::designer
