// A plain Win32 program with a window class and a window procedure of its own, which puts a
// TTwirlix on its window: the window is made hidden, adopted by a form, and opened with
// Rotate_Create before it shows; it paints itself in WM_PAINT; when it closes (WM_CLOSE, here
// from a timer, so the program runs by itself) Rotate_Closes takes its picture, hides it and plays
// the closing effect where it was. The program runs two such lives, each on a new window at
// another place. The first life of a fresh install has nothing stored, so it opens plainly and
// stores the picture as it closes; every later opening plays it.
//
// It checks what it played, and exits 1 when something is wrong: the second life drew opening and
// closing frames, and the first frame of each effect is centred on that life's window. Where a
// frame lands is read from the screen: the box of every pixel of the window's area that differs
// from what lay there before the effect.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include <twirlix/component/TTwirlix.h>
#include <twirlix/host/objects/TForm.h>
#include <twirlix/platform/display.h>
#include <twirlix/platform/surface.h>

namespace {

constexpr const char* window_class = "TwirlixWin32Example";
constexpr UINT_PTR close_timer = 1;
constexpr UINT shown_ms = 300;  // how long each life shows its window
constexpr int window_width = 320;
constexpr int window_height = 240;

struct Point {
  int x = 0;
  int y = 0;
};

struct Life {
  RECT outer{};  // the window's rectangle, caption and frame included
  int opening = 0;
  int closing = 0;
  std::optional<Point> first_opening;
  std::optional<Point> first_closing;
};

// What the window procedure needs of the life under way.
struct Application {
  TTwirlix* twirl = nullptr;
};

platform::Surface screen_area(const RECT& area) {
  platform::Surface pixels(area.right - area.left, area.bottom - area.top);
  platform::current_display().read(area.left, area.top, pixels);
  return pixels;
}

std::optional<Point> centre_of_change(const RECT& area, const platform::Surface& before) {
  const platform::Surface now = screen_area(area);
  int left = now.width(), right = -1, top = now.height(), bottom = -1;
  for (int y = 0; y < now.height(); ++y) {
    for (int x = 0; x < now.width(); ++x) {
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

// Bands of colour and a bar at the top left: a picture whose turn and mirror would show.
void paint(HWND window) {
  PAINTSTRUCT ps;
  const HDC dc = ::BeginPaint(window, &ps);
  RECT client;
  ::GetClientRect(window, &client);
  for (int band = 0; band < 8; ++band) {
    RECT part{client.left, client.top + band * client.bottom / 8, client.right,
              client.top + (band + 1) * client.bottom / 8};
    const HBRUSH brush = ::CreateSolidBrush(RGB(40 + band * 25, 90, 220 - band * 20));
    ::FillRect(dc, &part, brush);
    ::DeleteObject(brush);
  }
  RECT bar{12, 12, client.right / 2, 36};
  const HBRUSH brush = ::CreateSolidBrush(RGB(250, 220, 30));
  ::FillRect(dc, &bar, brush);
  ::DeleteObject(brush);
  ::EndPaint(window, &ps);
}

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* application = reinterpret_cast<Application*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
  switch (message) {
    case WM_PAINT:
      paint(window);
      return 0;
    case WM_TIMER:
      if (wparam != close_timer) break;
      ::KillTimer(window, close_timer);
      ::PostMessageA(window, WM_CLOSE, 0, 0);
      return 0;
    case WM_CLOSE:
      // Takes the window's picture, hides the window and plays the closing effect over the
      // place it leaves.
      if (application != nullptr && application->twirl != nullptr)
        application->twirl->Rotate_Closes();
      ::DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return ::DefWindowProcA(window, message, wparam, lparam);
}

bool register_class(HINSTANCE instance) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = &window_procedure;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  wc.lpszClassName = window_class;
  return ::RegisterClassA(&wc) != 0;
}

// One life of a window at (left, top): made, adopted, opened, shown, closed by its timer. The
// window has no caption, so that its whole outer rectangle, which the effects turn, is what the
// program paints: under Wine with no window manager (as CI runs it) nobody would draw a caption,
// and the picture would hold the desktop there.
std::optional<Life> live(HINSTANCE instance, int left, int top) {
  Application application;
  const HWND window =
      ::CreateWindowExA(0, window_class, "Twirlix on a Win32 window", WS_POPUP | WS_BORDER, left,
                        top, window_width, window_height, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return std::nullopt;
  ::SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&application));

  Life life;
  ::GetWindowRect(window, &life.outer);
  host::TForm form(nullptr);
  if (!form.AdoptWindow(reinterpret_cast<std::uintptr_t>(window))) {
    ::DestroyWindow(window);
    return std::nullopt;
  }
  TTwirlix& twirl = host::make_owned<TTwirlix>(form);
  twirl.SetFileNamerastr("Win32WindowRastr.rrr");  // in the user's temporary folder
  twirl.SetFileNamesize("Win32WindowSize.sss");
  twirl.SetWdminCreate(16);
  twirl.SetDobwdCreate(16);
  twirl.SetDobygCreate(0.3);
  twirl.SetDobsleepCreate(10);
  twirl.SetWdminClose(16);
  twirl.SetDobwdClose(16);
  twirl.SetDobygClose(0.3);
  twirl.SetDobsleepClose(10);
  const platform::Surface behind = screen_area(life.outer);  // the window is still hidden
  twirl.set_frame_listener([&](const effect::FrameEvent& event) {
    if (!event.drawn) return;
    const bool opening = event.effect == effect::EffectKind::Opening;
    if ((opening ? life.opening : life.closing)++ == 0)
      (opening ? life.first_opening : life.first_closing) = centre_of_change(life.outer, behind);
  });
  application.twirl = &twirl;

  twirl.Rotate_Create();  // grows the stored picture where the window will be
  form.Show();            // ShowWindow; the window paints itself
  ::SetTimer(window, close_timer, shown_ms, nullptr);
  MSG message;
  while (::GetMessageA(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageA(&message);
  }
  return life;
}

bool centred(const std::optional<Point>& at, const RECT& outer, const char* what, int number) {
  const Point centre{(outer.left + outer.right) / 2, (outer.top + outer.bottom) / 2};
  if (!at) {
    std::printf("life %d: the %s frame is not on the screen\n", number, what);
    return false;
  }
  // Two pixels of slack: the turned frame's box rounds, and Wine shows it a row higher.
  const bool on_centre = std::abs(at->x - centre.x) <= 2 && std::abs(at->y - centre.y) <= 2;
  std::printf("life %d: first %s frame centred at (%d, %d), the window's centre is (%d, %d)\n",
              number, what, at->x, at->y, centre.x, centre.y);
  return on_centre;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  if (!register_class(instance)) return 1;
  const Point places[] = {{80, 60}, {420, 300}};
  bool good = true;
  for (int number = 1; number <= 2; ++number) {
    const std::optional<Life> life = live(instance, places[number - 1].x, places[number - 1].y);
    if (!life) {
      std::printf("life %d: no window\n", number);
      return 1;
    }
    std::printf("life %d: opening %d frames, closing %d frames\n", number, life->opening,
                life->closing);
    if (life->opening > 0)
      good = centred(life->first_opening, life->outer, "opening", number) && good;
    if (life->closing > 0)
      good = centred(life->first_closing, life->outer, "closing", number) && good;
    if (number == 2 && (life->opening == 0 || life->closing == 0)) {
      std::printf("life 2: the stored picture did not play both effects\n");
      good = false;
    }
  }
  std::printf(good ? "win32-window: passed\n" : "win32-window: FAILED\n");
  std::fflush(stdout);
  return good ? 0 : 1;
}
