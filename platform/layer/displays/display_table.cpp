// The displays of our own layer, in one table: a display is one folder under displays/ that
// defines its two functions below, and one row here. The first display this build can give is
// the default: a program that puts no display in place draws on a headless screen.
#include <stdexcept>
#include <string>

#include "platform/default_display.h"
#include "platform/layer.h"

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

struct DisplayEntry {
  std::string_view name;
  std::string_view (*unavailable)();
  std::unique_ptr<Display> (*make)(const DisplayRequest& request);
};

constexpr DisplayEntry display_table[] = {
    {"headless", headless::unavailable, headless::make},
    {"x11", x11::unavailable, x11::make},
};

const DisplayEntry* find_entry(std::string_view name) {
  for (const DisplayEntry& entry : display_table) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

}  // namespace
}  // namespace platform::layer

namespace platform {

std::vector<std::string_view> display_names() {
  std::vector<std::string_view> names;
  for (const layer::DisplayEntry& entry : layer::display_table) names.push_back(entry.name);
  return names;
}

std::string display_unavailable(std::string_view name) {
  const layer::DisplayEntry* entry = layer::find_entry(name);
  if (entry == nullptr) return "no display is named '" + std::string(name) + "'";
  return std::string(entry->unavailable());
}

std::unique_ptr<Display> make_display(std::string_view name, const DisplayRequest& request) {
  const layer::DisplayEntry* entry = layer::find_entry(name);
  if (entry == nullptr) {
    throw std::invalid_argument("no display is named '" + std::string(name) + "'");
  }
  const std::string_view why_not = entry->unavailable();
  if (!why_not.empty()) throw std::runtime_error(std::string(why_not));
  return entry->make(request);
}

std::unique_ptr<Display> make_default_display() {
  for (const layer::DisplayEntry& entry : layer::display_table) {
    if (entry.unavailable().empty()) return entry.make(DisplayRequest{});
  }
  return nullptr;  // unreachable: the headless display is always built
}

}  // namespace platform
