#include "platform/windows/message_pump.h"

#include "platform/win32.h"

namespace platform::windows {

bool pump_messages() {
  MSG message;
  bool quit = false;
  WPARAM exit_code = 0;
  // Taking WM_QUIT off the queue clears the thread's quit flag, so what follows it is still
  // dispatched here; the flag is set again at the end for the application's loop.
  while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      quit = true;
      exit_code = message.wParam;
      continue;
    }
    ::TranslateMessage(&message);
    ::DispatchMessageA(&message);
  }
  if (quit) ::PostQuitMessage(static_cast<int>(exit_code));
  return !quit;
}

bool pump_messages_for(unsigned long milliseconds) {
  const ULONGLONG deadline = ::GetTickCount64() + milliseconds;
  for (;;) {
    if (!pump_messages()) return false;
    const ULONGLONG now = ::GetTickCount64();
    if (now >= deadline) return true;
    // MWMO_INPUTAVAILABLE: a message that came while the queue was last looked at wakes it too.
    ::MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(deadline - now), QS_ALLINPUT,
                                  MWMO_INPUTAVAILABLE);
  }
}

}  // namespace platform::windows
