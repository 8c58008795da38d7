// The opening's last frame leaves nothing outside the window: once the form shows, every pixel
// in a band around its rectangle is the desktop's again, for a form's own window and for an
// application's window the form adopted (a popup with a border, shown with activation, as under
// no window manager). Wine shows output one row higher than it was drawn, so a frame drawn to
// the rectangle's edge reaches the row above it; and a frame turned on its way to the last
// reaches past the rectangle at its corners.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "component/TTwirlix.h"
#include "host/objects/TForm.h"
#include "platform/surface.h"
#include "platform/win32.h"
#include "platform/windows/message_pump.h"
#include "tests/platform/windows/screen/screen_part.h"
#include "tests/platform/windows/screen/screen_test.h"

namespace {

constexpr int left = 700, top = 300, width = 150, height = 110, margin = 6;

int changed_outside(const platform::Surface& before, const platform::Surface& after) {
  int changed = 0;
  for (int y = 0; y < before.height(); ++y)
    for (int x = 0; x < before.width(); ++x) {
      const bool inside = x >= margin && x < margin + width && y >= margin && y < margin + height;
      if (!inside && !(before.pixel(x, y) == after.pixel(x, y))) ++changed;
    }
  return changed;
}

}  // namespace

LRESULT CALLBACK white_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    const HDC dc = ::BeginPaint(window, &paint);
    ::FillRect(dc, &paint.rcPaint, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    ::EndPaint(window, &paint);
    return 0;
  }
  return ::DefWindowProcA(window, message, wparam, lparam);
}

void life_twice(host::TForm& form);

TEST_F(WinScreen, TheOpeningsLastFrameLeavesNothingOutsideTheWindow) {
  platform::Surface picture(width, height);
  picture.fill({250, 250, 250});
  host::TForm form(nullptr);
  form.SetBounds(left, top, width, height);
  form.SetPicture(picture);
  life_twice(form);
}

TEST_F(WinScreen, TheOpeningsLastFrameLeavesNothingOutsideAnAdoptedWindow) {
  WNDCLASSA window_class{};
  window_class.lpfnWndProc = &white_procedure;
  window_class.hInstance = ::GetModuleHandleA(nullptr);
  window_class.lpszClassName = "TwirlixOpeningEdge";
  ::RegisterClassA(&window_class);
  const HWND window =
      ::CreateWindowExA(0, "TwirlixOpeningEdge", "", WS_POPUP | WS_BORDER, left, top, width, height,
                        nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
  {
    host::TForm form(nullptr);
    ASSERT_TRUE(form.AdoptWindow(reinterpret_cast<std::uintptr_t>(window)));
    life_twice(form);
  }
  ::DestroyWindow(window);
  platform::windows::pump_messages();
}

void life_twice(host::TForm& form) {
  TTwirlix& twirl = host::make_owned<TTwirlix>(form);
  const std::string name = "TwirlixOpeningEdge" + std::to_string(::GetCurrentProcessId());
  twirl.SetFileNamerastr(name + ".rrr");
  twirl.SetFileNamesize(name + ".sss");
  const auto around = [] {
    return screen_part(left - margin, top - margin, width + 2 * margin, height + 2 * margin);
  };
  twirl.Rotate_Create();
  form.Show();
  platform::windows::pump_messages_for(50);
  twirl.Rotate_Closes();
  platform::windows::pump_messages_for(100);
  const platform::Surface before = around();

  twirl.Rotate_Create();
  form.Show();
  platform::windows::pump_messages_for(100);
  const platform::Surface shown = around();
  twirl.Rotate_Closes();
  std::error_code error;
  std::filesystem::remove(std::filesystem::path(twirl.temp_dir()) / (name + ".rrr"), error);
  std::filesystem::remove(std::filesystem::path(twirl.temp_dir()) / (name + ".sss"), error);
  EXPECT_TRUE(twirl.effect_done());
  EXPECT_EQ(changed_outside(before, shown), 0);
}
