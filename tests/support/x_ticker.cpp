// x_ticker: a small X client that repaints its window 60 times a second, as a clock, a video or
// a progress bar does, so that a compositing manager repaints the screen all the time. The window
// is override-redirect, so that no window manager moves it over what a test looks at.
//
//   x_ticker X Y WIDTH HEIGHT      runs until it is killed or the server goes
#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  ::Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  const int x = std::atoi(argv[1]);
  const int y = std::atoi(argv[2]);
  const auto width = static_cast<unsigned>(std::atoi(argv[3]));
  const auto height = static_cast<unsigned>(std::atoi(argv[4]));
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
  const ::Window window =
      XCreateWindow(display, DefaultRootWindow(display), x, y, width, height, 0, CopyFromParent,
                    InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
  XStoreName(display, window, "Twirlix ticker");
  XMapRaised(display, window);
  const GC gc = XCreateGC(display, window, 0, nullptr);
  const auto period = std::chrono::microseconds(1000000 / 60);
  auto next = std::chrono::steady_clock::now();
  for (unsigned long tick = 0;; ++tick) {
    XSetForeground(display, gc, (tick * 0x1f3d5b) & 0xffffff);
    XFillRectangle(display, window, gc, 0, 0, width, height);
    XSync(display, False);  // ends the program once the server is gone
    next += period;
    std::this_thread::sleep_until(next);
  }
}
