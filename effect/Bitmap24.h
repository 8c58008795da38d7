// Bitmap24: the effects' pixel buffer, a 24-bit picture in the shared layout (rows top first,
// blue-green-red, rows padded to four bytes; see platform/surface.h), with the bitmap header that
// describes it and the row transfers to and from a DIB section of the same size.
//
// The row transfers always pass start scan line 1 and the full height, as every effect does, and
// give the number of scan lines the platform reports (one edge row does not move: at most
// height − 1, none for a bitmap one row high). The section must not be selected into a context.
#pragma once

#include "platform/surface.h"
#include "platform/win32.h"

namespace effect {

using Bitmap24 = platform::Surface;

// size 40, width, −height (top row first), 1 plane, 24 bits, BI_RGB, image size stride × height,
// every other field 0.
platform::BITMAPINFO bitmap_header(int width, int height);

int read_rows(platform::HDC dc, platform::HBITMAP section, Bitmap24& pixels);
int write_rows(platform::HDC dc, platform::HBITMAP section, const Bitmap24& pixels);

// A DIB section of width × height made in `dc` from bitmap_header (null when it cannot be made).
platform::HBITMAP make_section(platform::HDC dc, int width, int height);

}  // namespace effect
