// An SDL 2 window that opens and closes with the Twirlix effects, on the X display SDL runs on,
// and is moved between its showings.
//
// The pattern an SDL program needs:
//   - the form adopts the window's X id (SDL_GetWindowWMInfo) once SDL has made the window it
//     keeps: SDL makes a window anew when a renderer needs another visual, as the first
//     SDL_GetWindowSurface or SDL_CreateRenderer may, and an id taken before that names a window
//     that is gone (with TWIRLIX_DEBUG=1 the library says so, and plays nothing over it);
//   - at show: Rotate_Create, then SDL_ShowWindow;
//   - at close: Write_Rastr, then SDL_HideWindow, then Rotate_Close once the window is off the
//     screen (Rotate_Closes is refused on a toolkit's window);
//   - SDL_SetWindowPosition moves a hidden window at once, so the opening plays where it shows.
// Each effect blocks this thread until its last frame.
//
// Three showings: the first stores the picture; before each of the others the window is moved.
// With --check it verifies that their openings play centred on the window's frame as SDL reports
// it (its position and border sizes), and exits non-zero when not.
#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "common/opening_check.h"
#include "component/TTwirlix.h"
#include "component/forget_stored_pair.h"
#include "host/objects/TForm.h"
#include "platform/display.h"
#include "platform/x11_display.h"

namespace {

// Handles SDL's events for about `ms` milliseconds, or until `done` holds; draws the window.
template <class Done>
void run_sdl_until(SDL_Window* window, int ms, Done done) {
  const Uint32 end = SDL_GetTicks() + static_cast<Uint32>(ms);
  while (SDL_GetTicks() < end && !done()) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) != 0) {
      SDL_Surface* surface = SDL_GetWindowSurface(window);
      if (surface != nullptr) {
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0x30, 0x90, 0xc0));
        const SDL_Rect band{20, 20, surface->w - 40, 40};
        SDL_FillRect(surface, &band, SDL_MapRGB(surface->format, 0xf0, 0xd0, 0x40));
        SDL_UpdateWindowSurface(window);
      }
    }
    SDL_Delay(2);
  }
}

example::Box frame_of(SDL_Window* window) {
  int x = 0, y = 0, width = 0, height = 0, top = 0, left = 0, bottom = 0, right = 0;
  SDL_GetWindowPosition(window, &x, &y);
  SDL_GetWindowSize(window, &width, &height);
  SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right);
  return example::Box{x - left, y - top, width + left + right, height + top + bottom};
}

}  // namespace

int main(int argc, char** argv) {
  const bool check = argc > 1 && std::strcmp(argv[1], "--check") == 0;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "sdl2-window: %s\n", SDL_GetError());
    return 2;
  }
  SDL_Window* window =
      SDL_CreateWindow("Twirlix SDL 2 window", 200, 150, 320, 200, SDL_WINDOW_HIDDEN);
  // Its first surface may make the window anew (through a renderer of another visual): the id
  // is taken after it.
  if (window != nullptr) SDL_GetWindowSurface(window);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
    std::fprintf(stderr, "sdl2-window: needs SDL on an X11 display (SDL_VIDEODRIVER=x11)\n");
    return 2;
  }
  std::unique_ptr<platform::X11Display> x11;
  try {
    x11 = platform::make_x11_display(platform::X11Options{std::getenv("DISPLAY")});
  } catch (const platform::X11Error& error) {
    std::fprintf(stderr, "sdl2-window: %s\n", error.what());
    return 2;
  }
  platform::X11Display& screen = *x11;
  platform::DisplayScope scope(std::move(x11));

  host::TForm form(nullptr);
  if (!form.AdoptWindow(info.info.x11.window)) {
    std::fprintf(stderr, "sdl2-window: the form could not adopt the window\n");
    return 1;
  }
  TTwirlix& twirlix = host::make_owned<TTwirlix>(form);
  twirlix.SetFileNamerastr("TwirlixSdl2Window.rrr");
  twirlix.SetFileNamesize("TwirlixSdl2Window.sss");
  twirlix.SetWdminCreate(24);
  twirlix.SetDobwdCreate(24);
  twirlix.SetDobygCreate(0.3);
  twirlix.SetWdminClose(24);
  twirlix.SetDobwdClose(24);
  twirlix.SetDobygClose(0.3);
  forget_stored_pair(twirlix);  // this run stores the window as it looks now

  example::OpeningCheck checker("sdl2-window", screen, twirlix);
  const SDL_Point places[] = {{200, 150}, {430, 300}, {60, 50}};
  for (int showing = 1; showing <= 3; ++showing) {
    SDL_SetWindowPosition(window, places[showing - 1].x, places[showing - 1].y);
    run_sdl_until(window, 100, [] { return false; });
    checker.before_opening(check);
    twirlix.Rotate_Create();
    SDL_ShowWindow(window);
    run_sdl_until(window, 3000, [&] { return form.Visible(); });
    run_sdl_until(window, 300, [] { return false; });  // drawn, its frame known
    checker.after_showing(showing, showing > 1, frame_of(window));
    twirlix.Write_Rastr();
    SDL_HideWindow(window);
    run_sdl_until(window, 1000, [&] { return !form.Visible(); });
    run_sdl_until(window, 60, [] { return false; });
    twirlix.Rotate_Close();
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return check ? checker.result() : 0;
}
