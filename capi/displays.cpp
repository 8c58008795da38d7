// The display forms are made on. One per process, as the layer has it; a switch is refused
// while forms exist, since each form belongs to the display it was made on.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "capi/boundary.h"
#include "capi/handles.h"
#include "capi/live_display.h"
#include "platform/display.h"
#ifdef TWIRLIX_C_API_X11
#include "platform/x11_display.h"
#endif

namespace capi {
namespace {

constexpr int kHeadlessWidth = 1024;
constexpr int kHeadlessHeight = 768;
constexpr int kLargestScreenSide = 1 << 15;

void switching_allowed() {
  if (handles().has_forms())
    throw Failure(TWIRLIX_BUSY, "forms are still made on the current display: free them first");
}

[[noreturn]] void unavailable(const std::string& why) {
  throw Failure(TWIRLIX_NO_DISPLAY, why);
}

}  // namespace
}  // namespace capi

extern "C" {

twirlix_status TWIRLIX_CALL twirlix_use_headless_display(int width, int height) {
  return capi::guarded([&] {
#ifdef _WIN32
    (void)width;
    (void)height;
    capi::unavailable("Windows draws on the desktop: it has no headless display");
#else
    if (width == 0 && height == 0) {
      width = capi::kHeadlessWidth;
      height = capi::kHeadlessHeight;
    }
    if (width <= 0 || height <= 0 || width > capi::kLargestScreenSide ||
        height > capi::kLargestScreenSide)
      throw capi::Failure(TWIRLIX_BAD_ARGUMENT, "a headless screen is 1 to 32768 pixels a side");
    capi::switching_allowed();
    platform::set_display(platform::make_headless_display(width, height));
#endif
  });
}

twirlix_status TWIRLIX_CALL twirlix_use_x11_display(const char* server) {
  return capi::guarded([&] {
#ifdef TWIRLIX_C_API_X11
    std::string name = server != nullptr ? server : "";
    if (server == nullptr) {
      const char* environment = std::getenv("DISPLAY");
      if (environment != nullptr) name = environment;
    }
    if (name.empty()) capi::unavailable("no X server named, and DISPLAY is not set");
    capi::switching_allowed();
    try {
      platform::set_display(platform::make_x11_display(platform::X11Options{name}));
    } catch (const platform::X11Error& error) {
      capi::unavailable(error.what());
    }
#else
    (void)server;
    capi::unavailable("this build of Twirlix has no X11 display");
#endif
  });
}

twirlix_status TWIRLIX_CALL twirlix_use_desktop_display(void) {
  return capi::guarded([&] {
#ifdef _WIN32
    capi::switching_allowed();
    platform::set_display(nullptr);  // the next use makes the desktop display again
#else
    capi::unavailable("only Windows has the desktop display");
#endif
  });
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
