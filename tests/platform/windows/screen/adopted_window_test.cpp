// A form that adopts a window of the application's own (CreateWindowEx, its own class and window
// procedure) on the real screen under Wine: the form's rectangle is the window's outer rectangle
// as the system gives it at each read, so the effects play where the window is after the
// application moved it with SetWindowPos; showing and hiding the form show and hide the window;
// the window is painted by its own procedure alone and outlives the forms that adopted it.
//
// Where a frame lands is found on the screen: the listener reads the area the window covers and
// takes the box of every pixel that differs from what lay there before the effect. The box of a
// turned frame is centred where the frame is. Wine puts the composed output one row higher than
// it was drawn (opening_frames_test.cpp says why), hence the tolerance of two pixels.
//
// An adopted window is shown with activation, as its application would show it; under Wine with
// no window manager each hide of such a window then waits Wine's 2 s for a manager's answer
// (measured 2012-2041 ms here), which the forms' own windows avoid by never being activated.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "component/TTwirlix.h"
#include "host/dialogs/message_dlg_recorder.h"
#include "host/objects/TForm.h"
#include "platform/display.h"
#include "platform/win32.h"
#include "platform/windows/message_pump.h"
#include "tests/platform/windows/screen/screen_part.h"
#include "tests/platform/windows/screen/screen_test.h"
#include "tests/support/temp_dir_scope.h"

namespace {

constexpr const char* application_class = "TwirlixTestApplication";
constexpr COLORREF application_colour = RGB(0x30, 0xC0, 0x50);

int paints = 0;  // WM_PAINTs the application's own procedure handled

LRESULT CALLBACK application_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_PAINT) {
    ++paints;
    PAINTSTRUCT paint;
    const HDC dc = ::BeginPaint(window, &paint);
    const HBRUSH brush = ::CreateSolidBrush(application_colour);
    ::FillRect(dc, &paint.rcPaint, brush);
    ::DeleteObject(brush);
    ::EndPaint(window, &paint);
    return 0;
  }
  return ::DefWindowProcA(window, message, wparam, lparam);
}

// The application's window, hidden as CreateWindowEx makes it; destroyed by the application.
class ApplicationWindow {
 public:
  ApplicationWindow(int left, int top, int width, int height) {
    static const bool registered = [] {
      WNDCLASSA window_class{};
      window_class.lpfnWndProc = &application_procedure;
      window_class.hInstance = ::GetModuleHandleA(nullptr);
      window_class.lpszClassName = application_class;
      return ::RegisterClassA(&window_class) != 0;
    }();
    (void)registered;
    window_ =
        ::CreateWindowExA(0, application_class, "Adopted", WS_POPUP | WS_BORDER, left, top, width,
                          height, nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
  }
  ~ApplicationWindow() {
    if (window_ != nullptr) ::DestroyWindow(window_);
    platform::windows::pump_messages();
  }
  ApplicationWindow(const ApplicationWindow&) = delete;
  ApplicationWindow& operator=(const ApplicationWindow&) = delete;

  HWND get() const { return window_; }
  std::uint64_t id() const { return reinterpret_cast<std::uintptr_t>(window_); }
  platform::Rect outer() const {
    RECT rect;
    ::GetWindowRect(window_, &rect);
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
  }

 private:
  HWND window_ = nullptr;
};

struct Point {
  int x;
  int y;
};

// The centre of the box of every pixel of `area` that differs from `before`; none when equal.
std::optional<Point> centre_of_change(const platform::Rect& area, const platform::Surface& before) {
  const platform::Surface now = screen_part(area.left, area.top, area.width, area.height);
  int left = area.width, right = -1, top = area.height, bottom = -1;
  for (int y = 0; y < area.height; ++y) {
    for (int x = 0; x < area.width; ++x) {
      if (now.pixel(x, y) == before.pixel(x, y)) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return std::nullopt;
  return Point{area.left + (left + right) / 2, area.top + (top + bottom) / 2};
}

struct Showing {
  int opening = 0;
  int closing = 0;
  std::optional<Point> first_opening;
  std::optional<Point> first_closing;
};

// One life of a form on the application's window: Rotate_Create before the window shows,
// Rotate_Closes to close it. The screen behind the window is taken while it is hidden.
Showing showing(const ApplicationWindow& window) {
  host::TForm form(nullptr);
  EXPECT_TRUE(form.AdoptWindow(window.id()));
  const platform::Rect area = window.outer();
  EXPECT_EQ((platform::Rect{form.Left(), form.Top(), form.Width(), form.Height()}), area);
  const platform::Surface behind = screen_part(area.left, area.top, area.width, area.height);
  auto* twirlix = new TTwirlix(&form);
  twirlix->SetWdminCreate(24);
  twirlix->SetDobwdCreate(24);
  twirlix->SetWdminClose(24);
  twirlix->SetDobwdClose(24);
  twirlix->SetDobsleepCreate(0);
  twirlix->SetDobsleepClose(0);
  Showing seen;
  twirlix->set_frame_listener([&](const effect::FrameEvent& event) {
    if (!event.drawn) return;
    const bool opening = event.effect == effect::EffectKind::Opening;
    int& count = opening ? seen.opening : seen.closing;
    if (count++ == 0)
      (opening ? seen.first_opening : seen.first_closing) = centre_of_change(area, behind);
  });

  twirlix->Rotate_Create();
  EXPECT_FALSE(::IsWindowVisible(window.get()));
  const int paints_before = paints;
  form.Show();
  EXPECT_TRUE(form.Visible());
  EXPECT_TRUE(::IsWindowVisible(window.get()));
  EXPECT_GT(paints, paints_before) << "the application's procedure paints its window";
  const platform::Surface shown =
      screen_part(area.left + area.width / 2, area.top + area.height / 2, 1, 1);
  EXPECT_EQ(shown.pixel(0, 0), (platform::Color{0x50, 0xC0, 0x30}))
      << "the host paints nothing of its own over the window";
  twirlix->Rotate_Closes();
  EXPECT_FALSE(form.Visible());
  EXPECT_FALSE(::IsWindowVisible(window.get()));
  return seen;
}

void expect_at(const std::optional<Point>& seen, const platform::Rect& area, const char* what) {
  ASSERT_TRUE(seen.has_value()) << what << ": nothing on the screen";
  EXPECT_NEAR(seen->x, area.left + area.width / 2, 2) << what;
  EXPECT_NEAR(seen->y, area.top + area.height / 2, 2) << what;
}

TEST_F(WinScreen, TheEffectsPlayWhereTheApplicationMovedTheWindowItsFormAdopted) {
  test_support::TempDirScope temp;
  host::MessageDlgRecorder messages;
  const ApplicationWindow window(60, 50, 201, 151);
  ASSERT_NE(window.get(), nullptr);

  const Showing first = showing(window);
  EXPECT_EQ(first.opening, 0) << "nothing is stored before the first showing";
  ASSERT_TRUE(::SetWindowPos(window.get(), nullptr, 420, 300, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
  const Showing second = showing(window);
  EXPECT_GT(second.opening, 0);
  EXPECT_GT(second.closing, 0);
  expect_at(second.first_opening, window.outer(), "the first opening frame");
  expect_at(second.first_closing, window.outer(), "the first closing frame");
  EXPECT_TRUE(::IsWindow(window.get())) << "the forms never destroy the application's window";
  for (const host::MessageDlgCall& call : messages.calls())
    ADD_FAILURE() << "a message: " << call.message;
}

TEST_F(WinScreen, AnAdoptedWindowsRectangleIsReadFromTheSystemAtEachRead) {
  const ApplicationWindow window(30, 40, 120, 90);
  host::TForm form(nullptr);
  ASSERT_TRUE(form.AdoptWindow(window.id()));
  ::SetWindowPos(window.get(), nullptr, 70, 80, 140, 100, SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ((platform::Rect{form.Left(), form.Top(), form.Width(), form.Height()}),
            (platform::Rect{70, 80, 140, 100}));
  form.SetLeft(90);  // the form moves the window it adopted
  EXPECT_EQ(window.outer(), (platform::Rect{90, 80, 140, 100}));
  form.Show();
  form.Hide();
  EXPECT_FALSE(::IsWindowVisible(window.get()));
}

TEST_F(WinScreen, OnlyAnApplicationsTopLevelWindowIsAdopted) {
  const ApplicationWindow window(30, 40, 120, 90);
  host::TForm owner(nullptr);
  owner.SetBounds(10, 10, 50, 40);
  const HWND own = owner.Handle();
  const HWND child = ::CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 10, 10, window.get(),
                                       nullptr, ::GetModuleHandleA(nullptr), nullptr);
  const HWND gone = ::CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                      ::GetModuleHandleA(nullptr), nullptr);
  ::DestroyWindow(gone);
  struct Case {
    const char* what;
    std::uint64_t id;
  };
  for (const Case& refused :
       {Case{"no window", 0},
        Case{"another form's own window", reinterpret_cast<std::uintptr_t>(own)},
        Case{"a child window", reinterpret_cast<std::uintptr_t>(child)},
        Case{"a destroyed window", reinterpret_cast<std::uintptr_t>(gone)},
        Case{"beyond a 32-bit handle", std::uint64_t{1} << 40}}) {
    host::TForm form(nullptr);
    form.SetBounds(1, 2, 3, 4);
    EXPECT_FALSE(form.AdoptWindow(refused.id)) << refused.what;
    EXPECT_FALSE(form.HandleAllocated()) << refused.what;
    EXPECT_EQ(form.Width(), 3) << refused.what;
  }
  // The same window by two forms: each forgets it alone, and the window stays.
  {
    host::TForm first(nullptr);
    ASSERT_TRUE(first.AdoptWindow(window.id()));
    {
      host::TForm second(nullptr);
      ASSERT_TRUE(second.AdoptWindow(window.id()));
    }
    EXPECT_EQ(first.Width(), 120) << "the first form still reads the window";
    first.Show();
    EXPECT_TRUE(::IsWindowVisible(window.get()));
    first.Hide();
  }
  EXPECT_TRUE(::IsWindow(window.get()));
  EXPECT_TRUE(::IsWindow(own));
}

}  // namespace
