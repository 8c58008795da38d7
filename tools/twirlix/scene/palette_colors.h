// The colours of the built-in sample pictures: the classic grey window face and its edges, and
// distinct hues placed so that a mirrored picture, a turn the wrong way or swapped red and blue
// channels show at a glance (the red close button at the top right, the red-green-blue logo at
// the top left, the green progress bar filling from the left).
#pragma once

#include "tools/twirlix/scene/drawing.h"

namespace tools::twirlix::colors {

constexpr platform::Color kFace = rgb(0xC0C0C0);
constexpr platform::Color kHighlight = rgb(0xFFFFFF);
constexpr platform::Color kLight = rgb(0xDFDFDF);
constexpr platform::Color kShadow = rgb(0x808080);
constexpr platform::Color kDarkShadow = rgb(0x000000);
constexpr platform::Color kWindow = rgb(0xFFFFFF);
constexpr platform::Color kText = rgb(0x000000);
constexpr platform::Color kCaption = rgb(0x0A246A);
constexpr platform::Color kCaptionText = rgb(0xFFFFFF);
constexpr platform::Color kClose = rgb(0xD83B1C);
constexpr platform::Color kRed = rgb(0xE02020);
constexpr platform::Color kGreen = rgb(0x20A040);
constexpr platform::Color kBlue = rgb(0x2050E0);
constexpr platform::Color kYellow = rgb(0xF0C800);
constexpr platform::Color kDesktop = rgb(0x008080);
constexpr platform::Color kScreenBlue = rgb(0x1C64C8);

}  // namespace tools::twirlix::colors
