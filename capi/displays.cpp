// The display forms are made on. One per process, as the layer has it; a switch is refused
// while forms exist, since each form belongs to the display it was made on.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "capi/boundary.h"
#include "capi/handles.h"
#include "capi/live_display.h"
#include "platform/display.h"
#include "platform/display_table.h"

namespace capi {
namespace {

// 32768, a size that is itself still accepted.
constexpr int kLargestScreenSide = 1 << 15;

// Called before a new display is made, so a refused switch leaves the current one untouched.
void switching_allowed() {
  if (handles().has_forms())
    throw Failure(TWIRLIX_BUSY, "forms are still made on the current display: free them first");
}

[[noreturn]] void unavailable(const std::string& why) {
  throw Failure(TWIRLIX_NO_DISPLAY, why);
}

// Without options, the display's default: what its environment variable holds, if it reads one.
std::string options_or_default(const std::string& name, const char* options) {
  if (options != nullptr) return options;
  const std::string variable(platform::display_options_variable(name));
  if (variable.empty()) return {};
  const char* value = std::getenv(variable.c_str());
  return value != nullptr ? value : "";
}

// The switch is checked before the display is made: a server is not reached for nothing.
void use_display(const std::string& name, const char* options) {
  const std::string why_not = platform::display_unavailable(name);
  if (!why_not.empty()) unavailable(why_not);
  switching_allowed();
  std::unique_ptr<platform::Display> display;
  try {
    display = platform::make_display({name, options_or_default(name, options)});
  } catch (const std::invalid_argument& error) {
    throw Failure(TWIRLIX_BAD_ARGUMENT, error.what());
  } catch (const std::runtime_error& error) {
    unavailable(error.what());
  }
  platform::set_display(std::move(display));
}

}  // namespace
}  // namespace capi

extern "C" {

twirlix_status TWIRLIX_CALL twirlix_use_display(const char* name, const char* options) {
  return capi::guarded([&] {
    capi::required(name, "name");
    capi::use_display(name, options);
  });
}

twirlix_status TWIRLIX_CALL twirlix_use_headless_display(int width, int height) {
  return capi::guarded([&] {
    const std::string why_not = platform::display_unavailable("headless");
    if (!why_not.empty()) capi::unavailable(why_not);
    if (width == 0 && height == 0) {
      capi::use_display("headless", "");
      return;
    }
    if (width <= 0 || height <= 0 || width > capi::kLargestScreenSide ||
        height > capi::kLargestScreenSide)
      throw capi::Failure(TWIRLIX_BAD_ARGUMENT, "a headless screen is 1 to 32768 pixels a side");
    capi::use_display("headless", (std::to_string(width) + "x" + std::to_string(height)).c_str());
  });
}

twirlix_status TWIRLIX_CALL twirlix_use_x11_display(const char* server) {
  return capi::guarded([&] { capi::use_display("x11", server); });
}

twirlix_status TWIRLIX_CALL twirlix_use_desktop_display(void) {
  return capi::guarded([&] { capi::use_display("desktop", nullptr); });
}

twirlix_status TWIRLIX_CALL twirlix_screen_size(int* width, int* height) {
  return capi::guarded([&] {
    capi::require_live_display();
    const platform::Display& display = platform::current_display();
    if (width != nullptr) *width = display.width();
    if (height != nullptr) *height = display.height();
  });
}

twirlix_status TWIRLIX_CALL twirlix_screen_read(unsigned char* pixels, size_t size, size_t stride) {
  return capi::guarded([&] {
    capi::required(pixels, "pixels");
    const platform::Display& display = platform::current_display();
    platform::Surface screen(display.width(), display.height());
    capi::on_live_display([&] { display.read(0, 0, screen); });
    const std::size_t row_bytes = static_cast<std::size_t>(screen.width()) * 3;
    const std::size_t rows = static_cast<std::size_t>(screen.height());
    if (rows == 0) return;
    if (size < row_bytes || stride < row_bytes || (size - row_bytes) / stride < rows - 1)
      throw capi::Failure(TWIRLIX_TOO_SMALL, "the buffer cannot hold the screen (" +
                                                 std::to_string(screen.width()) + " x " +
                                                 std::to_string(screen.height()) + ")");
    for (std::size_t y = 0; y < rows; ++y) {
      const unsigned char* row = screen.row(static_cast<int>(y));
      std::copy(row, row + row_bytes, pixels + y * stride);
    }
  });
}

}  // extern "C"
