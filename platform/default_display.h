// The display a program draws on until it puts one of its own in place; each platform makes its
// own.
#pragma once

#include <memory>

#include "platform/display.h"

namespace platform {

std::unique_ptr<Display> make_default_display();

}  // namespace platform
