/*
 * Looks displays up by name in the rows of display_rows(), taking the first exact, case-sensitive
 * match. For a name without a row, display_unavailable returns a message, display_options_variable
 * an empty view, and make_display throws std::invalid_argument with that same message.
 */
#include "platform/display_table.h"

#include <stdexcept>

#include "platform/display_rows.h"

namespace platform {
namespace {

const DisplayRow* find_row(std::string_view name) {
  for (const DisplayRow& row : display_rows()) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

std::string no_such_display(std::string_view name) {
  return "no display is named '" + std::string(name) + "'";
}

}  // namespace

std::vector<std::string_view> display_names() {
  std::vector<std::string_view> names;
  for (const DisplayRow& row : display_rows()) names.push_back(row.name);
  return names;
}

std::string display_unavailable(std::string_view name) {
  const DisplayRow* row = find_row(name);
  if (row == nullptr) return no_such_display(name);
  return std::string(row->unavailable());
}

std::string_view display_options_variable(std::string_view name) {
  const DisplayRow* row = find_row(name);
  return row == nullptr ? std::string_view() : row->options_variable;
}

std::unique_ptr<Display> make_display(const DisplayRequest& request) {
  const DisplayRow* row = find_row(request.name);
  if (row == nullptr) throw std::invalid_argument(no_such_display(request.name));
  // Asked before make, so a row's maker runs only where the build can give the display; the
  // reason, empty when it can, becomes the exception's text.
  const std::string_view why_not = row->unavailable();
  if (!why_not.empty()) throw std::runtime_error(std::string(why_not));
  return row->make(request);
}

}  // namespace platform
