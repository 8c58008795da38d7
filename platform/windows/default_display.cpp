// On Windows a program that puts no display in place draws on the real desktop.
#include "platform/default_display.h"

#include "platform/windows/desktop_display.h"

namespace platform {

std::unique_ptr<Display> make_default_display() {
  return windows::make_desktop_display();
}

}  // namespace platform
