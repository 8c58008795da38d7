// The rows behind platform/display_table.h: each platform's table defines display_rows(), and
// each display's folder its two functions (why this build cannot give it, how to make one).
#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "platform/display_table.h"

namespace platform {

struct DisplayRow {
  std::string_view name;
  // Empty when this build can give the display.
  std::string_view (*unavailable)();
  std::unique_ptr<Display> (*make)(const DisplayRequest& request);
  // See display_options_variable.
  std::string_view options_variable;
};

std::span<const DisplayRow> display_rows();

}  // namespace platform
