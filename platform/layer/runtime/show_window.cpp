// ShowWindow: hides or shows a window of the current Display.
#include "platform/display.h"
#include "platform/layer/runtime/handle_numbers.h"
#include "platform/layer/runtime/trace_record.h"
#include "platform/win32.h"

namespace platform {
namespace {

BOOL show_window(HWND window, int command) {
  if (window == nullptr) return bool_false;
  Display& display = current_display();
  const BOOL was_visible = display.window_visible(window) ? bool_true : bool_false;
  // Other commands (minimise, maximise ...) are not needed and change nothing.
  if (command == sw_hide && was_visible) display.show_window(window, false);
  if (command == sw_show) display.show_window(window, true);
  return was_visible;
}

}  // namespace

BOOL ShowWindow(HWND window, int command) {
  const BOOL result = show_window(window, command);
  layer::record_call("ShowWindow", {layer::number_of(window), command}, result);
  return result;
}

}  // namespace platform
