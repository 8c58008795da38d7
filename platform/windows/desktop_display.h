// The Display of the real Windows desktop. Its screen is what GetDC(0) shows; its windows are real
// top-level popup windows at the forms' rectangles (no caption or frame of their own: the
// application's picture is the form's whole outer rectangle), which paint their content in
// WM_PAINT. Windows only; main thread only, like the forms.
#pragma once

#include <memory>

#include "platform/display.h"

namespace platform::windows {

std::unique_ptr<Display> make_desktop_display();

}  // namespace platform::windows
