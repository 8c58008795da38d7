// Each window keeps its content as a Surface and paints it with SetDIBitsToDevice, which takes the
// rows top-down from a negative height, as every picture here is laid out. Screen pixels are read
// and written through a DIB section in a memory context, by BitBlt to and from the screen context.
//
// A window is shown without being activated. Under Wine an activated window becomes one that the
// X window manager manages, and hiding such a window waits until the manager has withdrawn it:
// with no window manager running (a bare Xvfb, as CI runs) nobody answers, and every hide took
// Wine's full 2 s timeout (bench/README.md has the figures). A window that was never
// activated is not managed and hides at once. Wine still manages a popup that covers the whole
// screen; a form of the screen's size would wait as before. Hiding then waits, for at most
// repaint_bound_ms, until what the window uncovered has been repainted: until no window of this
// thread has a paint pending, since the next step (a closing effect) reads the screen.
//
// An adopted window is the application's: its rectangle is read from the system each time it is
// asked for (GetWindowRect, the outer rectangle, which the component's pictures cover), it is
// shown and hidden with ShowWindow, and it paints itself in its own window procedure; we never
// paint on it, subclass it or destroy it. Showing it activates it, as an application's own
// ShowWindow would.
#include "platform/windows/desktop_display.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>

#include "platform/windows/message_pump.h"

namespace platform::windows {
namespace {

constexpr const char* window_class_name = "TwirlixForm";

// The longest a hide waits for the windows it uncovered to repaint. Far more than a repaint takes
// under Wine (bench/README.md); it only keeps a window that never finishes painting from holding
// the caller.
constexpr DWORD repaint_bound_ms = 250;

struct WindowState {
  Rect bounds;      // unused for an adopted window
  Surface content;  // unused for an adopted window
  bool adopted = false;
  int adoptions = 0;  // the forms holding an adopted window; it is forgotten with the last
};

// The content of each window, by handle; only the desktop display's windows are in it.
std::map<HWND, WindowState>& window_states() {
  static std::map<HWND, WindowState> states;
  return states;
}

BITMAPINFO top_down_header(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

void paint_content(HWND window) {
  PAINTSTRUCT paint;
  const HDC dc = ::BeginPaint(window, &paint);
  const auto it = window_states().find(window);
  if (dc != nullptr && it != window_states().end() && !it->second.content.empty()) {
    const Surface& content = it->second.content;
    const BITMAPINFO info = top_down_header(content.width(), content.height());
    ::SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(content.width()),
                        static_cast<DWORD>(content.height()), 0, 0, 0,
                        static_cast<UINT>(content.height()), content.data(), &info, DIB_RGB_COLORS);
  }
  ::EndPaint(window, &paint);
}

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT:
      paint_content(window);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the content covers the whole window; erasing first would only flicker
    default:
      return ::DefWindowProcA(window, message, wparam, lparam);
  }
}

// Dispatches messages until no window of this thread has a paint pending, or the bound passes.
void wait_for_repaint() {
  const ULONGLONG deadline = ::GetTickCount64() + repaint_bound_ms;
  for (;;) {
    pump_messages();
    if (HIWORD(::GetQueueStatus(QS_PAINT)) == 0) return;
    const ULONGLONG now = ::GetTickCount64();
    if (now >= deadline) return;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(deadline - now), QS_ALLINPUT);
  }
}

void register_window_class() {
  static const bool registered = [] {
    WNDCLASSA window_class{};
    window_class.lpfnWndProc = &window_procedure;
    window_class.hInstance = ::GetModuleHandleA(nullptr);
    window_class.hCursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    window_class.lpszClassName = window_class_name;
    return ::RegisterClassA(&window_class) != 0;
  }();
  (void)registered;
}

Rect outer_rectangle(HWND window) {
  RECT rect;
  if (!::GetWindowRect(window, &rect)) return Rect{};
  return Rect{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

// A top-level window of this desktop, by the value of its handle; null for any other value.
HWND top_level_window(std::uint64_t native_id) {
  if (native_id == 0 || native_id > UINTPTR_MAX) return nullptr;
  const HWND window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(native_id));
  if (!::IsWindow(window) || ::GetAncestor(window, GA_ROOT) != window) return nullptr;
  return window;
}

// Moves pixels between the screen and a Surface through a DIB section of the Surface's size.
class ScreenTransfer {
 public:
  explicit ScreenTransfer(const Surface& like)
      : screen_(::GetDC(nullptr)), memory_(::CreateCompatibleDC(screen_)) {
    const BITMAPINFO info = top_down_header(like.width(), like.height());
    section_ = ::CreateDIBSection(memory_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    if (section_ != nullptr) previous_ = ::SelectObject(memory_, section_);
  }
  ~ScreenTransfer() {
    if (section_ != nullptr) {
      ::SelectObject(memory_, previous_);
      ::DeleteObject(section_);
    }
    ::DeleteDC(memory_);
    ::ReleaseDC(nullptr, screen_);
  }
  ScreenTransfer(const ScreenTransfer&) = delete;
  ScreenTransfer& operator=(const ScreenTransfer&) = delete;

  bool ready() const { return section_ != nullptr; }
  std::uint8_t* bits() const { return static_cast<std::uint8_t*>(bits_); }
  void from_screen(int x, int y, int width, int height) {
    ::BitBlt(memory_, 0, 0, width, height, screen_, x, y, SRCCOPY);
    ::GdiFlush();
  }
  void to_screen(int x, int y, int width, int height) {
    ::GdiFlush();
    ::BitBlt(screen_, x, y, width, height, memory_, 0, 0, SRCCOPY);
  }

 private:
  HDC screen_;
  HDC memory_;
  HBITMAP section_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  void* bits_ = nullptr;
};

class DesktopDisplay final : public Display {
 public:
  int width() const override { return ::GetSystemMetrics(SM_CXSCREEN); }
  int height() const override { return ::GetSystemMetrics(SM_CYSCREEN); }

  // What lies outside the screen keeps the target's bytes, as on every Display: the capture goes
  // into a copy of the target, and only the on-screen part is copied back.
  void read(int x, int y, Surface& target) const override {
    if (target.empty()) return;
    ScreenTransfer transfer(target);
    if (!transfer.ready()) return;
    Surface captured(target.width(), target.height());
    transfer.from_screen(x, y, target.width(), target.height());
    std::copy_n(transfer.bits(), captured.size_bytes(), captured.data());
    const Rect part = on_screen(x, y, target.width(), target.height());
    copy_clipped(target, part.left - x, part.top - y, part.width, part.height, captured,
                 part.left - x, part.top - y);
  }

  void write(int x, int y, const Surface& source) override {
    if (source.empty()) return;
    ScreenTransfer transfer(source);
    if (!transfer.ready()) return;
    std::copy_n(source.data(), source.size_bytes(), transfer.bits());
    transfer.to_screen(x, y, source.width(), source.height());
  }

  HWND create_window(Rect bounds) override {
    register_window_class();
    const HWND window = ::CreateWindowExA(WS_EX_TOOLWINDOW, window_class_name, "", WS_POPUP,
                                          bounds.left, bounds.top, bounds.width, bounds.height,
                                          nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
    if (window != nullptr) window_states()[window] = WindowState{bounds, Surface()};
    return window;
  }

  // A form's own window is never adopted: another form would move and destroy it. The same
  // application window may be adopted by several forms in turn or at once.
  HWND adopt_window(std::uint64_t native_id) override {
    const HWND window = top_level_window(native_id);
    if (window == nullptr) return nullptr;
    const auto it = window_states().find(window);
    if (it == window_states().end()) {
      window_states()[window] = WindowState{Rect{}, Surface(), true, 1};
    } else if (it->second.adopted) {
      ++it->second.adoptions;
    } else {
      return nullptr;
    }
    return window;
  }

  void destroy_window(HWND window) override {
    const auto it = window_states().find(window);
    if (it == window_states().end()) return;
    if (it->second.adopted) {
      if (--it->second.adoptions == 0) window_states().erase(it);
      return;
    }
    window_states().erase(it);
    ::DestroyWindow(window);
    pump_messages();
  }

  void show_window(HWND window, bool visible) override {
    const auto it = window_states().find(window);
    if (it == window_states().end()) return;
    if (visible) {
      if (it->second.adopted) {
        ::ShowWindow(window, SW_SHOW);
        ::SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      } else {
        ::SetWindowPos(window, HWND_TOP, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
      }
      ::UpdateWindow(window);
      pump_messages();
    } else {
      ::ShowWindow(window, SW_HIDE);
      wait_for_repaint();
    }
  }

  void move_window(HWND window, Rect bounds) override {
    const auto it = window_states().find(window);
    if (it == window_states().end()) return;
    if (!it->second.adopted) it->second.bounds = bounds;
    ::SetWindowPos(window, nullptr, bounds.left, bounds.top, bounds.width, bounds.height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    pump_messages();
  }

  void set_window_content(HWND window, const Surface& content) override {
    const auto it = window_states().find(window);
    if (it == window_states().end() || it->second.adopted) return;
    it->second.content = content;
    ::InvalidateRect(window, nullptr, FALSE);
    ::UpdateWindow(window);
    pump_messages();
  }

  bool window_visible(HWND window) const override {
    return window_states().contains(window) && ::IsWindowVisible(window) != FALSE;
  }

  Rect window_bounds(HWND window) const override {
    const auto it = window_states().find(window);
    if (it == window_states().end()) return Rect{};
    return it->second.adopted ? outer_rectangle(window) : it->second.bounds;
  }

 private:
  Rect on_screen(int x, int y, int w, int h) const {
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    const int right = std::min(x + w, width());
    const int bottom = std::min(y + h, height());
    return Rect{left, top, std::max(right - left, 0), std::max(bottom - top, 0)};
  }
};

}  // namespace

std::unique_ptr<Display> make_desktop_display() {
  return std::make_unique<DesktopDisplay>();
}

}  // namespace platform::windows
