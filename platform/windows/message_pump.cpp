#include "platform/windows/message_pump.h"

#include "platform/win32.h"

namespace platform::windows {

void pump_messages() {
  MSG message;
  while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&message);
    ::DispatchMessageA(&message);
  }
}

}  // namespace platform::windows
