// A program that ends right after its closing effect (fixtures/exit_after_closing.cpp, its own
// process) leaves the desktop as it found it, pixel for pixel. Under Wine what a process drew on
// the screen waits in its connection to the X server until something sends it, and nothing does
// once the process is gone: the closing's last frame stayed on the screen (90-97 pixels of the
// desktop changed) until the effect made sure its last drawing was sent. Run bare (no window
// manager, as CI's Xvfb is) and under openbox (WinScreen.UnderOpenbox.*, extra.cmake).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "platform/surface.h"
#include "platform/win32.h"
#include "tests/platform/windows/screen/screen_part.h"
#include "tests/platform/windows/screen/screen_test.h"

namespace {

constexpr ULONGLONG settle_bound_ms = 2000;

std::filesystem::path program_directory() {
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  return std::filesystem::path(path).parent_path();
}

// Runs the program to its end (at most a minute); its exit code, or -1.
int run_to_end(const std::filesystem::path& program, const std::wstring& arguments) {
  std::wstring line = L"\"" + program.wstring() + L"\" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(program.wstring().c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process))
    return -1;
  DWORD code = static_cast<DWORD>(-1);
  if (::WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0)
    ::GetExitCodeProcess(process.hProcess, &code);
  else
    ::TerminateProcess(process.hProcess, 99);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return static_cast<int>(code);
}

void forget_pair(const std::string& name) {
  std::error_code error;
  const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
  std::filesystem::remove(temp / (name + ".rrr"), error);
  std::filesystem::remove(temp / (name + ".sss"), error);
}

}  // namespace

TEST_F(WinScreen, AProgramThatEndsRightAfterItsClosingLeavesTheDesktopAsItWas) {
  const int width = ::GetSystemMetrics(SM_CXSCREEN);
  const int height = ::GetSystemMetrics(SM_CYSCREEN);
  const std::string name = "TwirlixExitAfterClosing" + std::to_string(::GetCurrentProcessId());
  forget_pair(name);
  // The desktop as it stands once what earlier programs sent has all arrived: two reads 100 ms
  // apart that agree.
  platform::Surface before = screen_part(0, 0, width, height);
  for (const ULONGLONG deadline = ::GetTickCount64() + settle_bound_ms;
       ::GetTickCount64() < deadline;) {
    ::Sleep(100);
    platform::Surface again = screen_part(0, 0, width, height);
    if (again == before) break;
    before = std::move(again);
  }

  const int code = run_to_end(program_directory() / EXIT_AFTER_CLOSING_FILE,
                              std::wstring(name.begin(), name.end()) + L" 1010 790");
  forget_pair(name);
  ASSERT_EQ(code, 0) << "the program did not play both effects to their end";

  // What the ended process sent may still be on its way through the X server (its windows go
  // when the server has seen the connection close), for a moment: the screen is read again until
  // it is the desktop or a bound has passed. A frame that was never sent never arrives.
  platform::Surface after = screen_part(0, 0, width, height);
  for (const ULONGLONG deadline = ::GetTickCount64() + settle_bound_ms;
       !(after == before) && ::GetTickCount64() < deadline;
       after = screen_part(0, 0, width, height))
    ::Sleep(50);
  int changed = 0;
  int first_x = -1;
  int first_y = -1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (!(after.pixel(x, y) == before.pixel(x, y))) {
        if (changed++ == 0) first_x = x, first_y = y;
      }
  EXPECT_EQ(changed, 0) << "pixels of the desktop changed, the first at (" << first_x << ", "
                        << first_y << ")";
}
