// The displays of our own layer, in one table: a display is one folder under displays/ that
// defines its two functions below, and one row here. The first display this build can give is
// the default: a program that puts no display in place draws on a headless screen.
#include <memory>
#include <span>
#include <string_view>

#include "platform/default_display.h"
#include "platform/display_rows.h"

namespace platform::layer {

// Each display's folder defines why this build cannot give it (empty when it can) and how to
// make one.
namespace headless {
std::string_view unavailable();
std::unique_ptr<Display> make(const DisplayRequest& request);
}  // namespace headless
namespace x11 {
std::string_view unavailable();
std::unique_ptr<Display> make(const DisplayRequest& request);
}  // namespace x11

namespace {

// Named so that a program asking for it on Linux learns why it has none.
std::string_view desktop_unavailable() {
  return "only Windows has the desktop display";
}

constexpr DisplayRow display_table[] = {
    {"headless", headless::unavailable, headless::make, ""},
    {"x11", x11::unavailable, x11::make, "DISPLAY"},
    {"desktop", desktop_unavailable, nullptr, ""},
};

}  // namespace
}  // namespace platform::layer

namespace platform {

std::span<const DisplayRow> display_rows() {
  return layer::display_table;
}

std::unique_ptr<Display> make_default_display() {
  for (const DisplayRow& row : display_rows()) {
    if (row.unavailable().empty()) return row.make(DisplayRequest{std::string(row.name), {}});
  }
  return nullptr;  // unreachable: the headless display is always built
}

}  // namespace platform
