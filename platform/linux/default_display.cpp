// On Linux a program that puts no display in place draws on a headless screen.
#include "platform/default_display.h"

namespace platform {

std::unique_ptr<Display> make_default_display() {
  constexpr int width = 1024;
  constexpr int height = 768;
  return make_headless_display(width, height);
}

}  // namespace platform
