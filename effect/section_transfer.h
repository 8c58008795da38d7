// The row transfers between a Bitmap24 and a DIB section of the same size, through GetDIBits and
// SetDIBits, with the bitmap header that describes the picture to them; and the making of such a
// section.
//
// read_rows and write_rows pass start scan line 1 and the full height, as the stored picture's
// and the frame's transfers always have, and give the number of scan lines the platform reports:
// one edge row, the bottom one, does not move (at most height − 1, none for a bitmap one row
// high; a frame of one row reads back as none, which the closing skips). The background and the
// composed output of each frame go through the *_whole_* transfers instead, from scan line 0:
// an output that lost its bottom row showed a black line across the form's bottom edge on the
// screen, between the frame's transfer and the strip's that paints that edge over.
// The section must not be selected into a context.
#pragma once

#include "effect/Bitmap24.h"
#include "platform/display.h"
#include "platform/win32.h"

namespace effect {

// size 40, width, −height (top row first), 1 plane, 24 bits, BI_RGB, image size stride × height,
// every other field 0.
platform::BITMAPINFO bitmap_header(int width, int height);

int read_rows(platform::HDC dc, platform::HBITMAP section, Bitmap24& pixels);
// read_rows into pixels whose bytes may hold anything (Bitmap24::uncleared, kept memory): every
// row the read does not deliver comes out zero, as in a fresh Bitmap24, without clearing the rows
// it does.
int read_rows_over(platform::HDC dc, platform::HBITMAP section, Bitmap24& pixels);
int write_rows(platform::HDC dc, platform::HBITMAP section, const Bitmap24& pixels);

int read_whole_rows(platform::HDC dc, platform::HBITMAP section, Bitmap24& pixels);
// read_whole_rows into pixels whose bytes may hold anything, as read_rows_over.
int read_whole_rows_over(platform::HDC dc, platform::HBITMAP section, Bitmap24& pixels);
// A write from scan line 0 of the same pixels into the same section frame after frame, of which
// only `changed` differs from the last such write (platform/changed_rows.h).
int write_changed_whole_rows(platform::HDC dc, platform::HBITMAP section, const Bitmap24& pixels,
                             const platform::Rect& changed);

// A DIB section of width × height made in `dc` from bitmap_header (null when it cannot be made).
platform::HBITMAP make_section(platform::HDC dc, int width, int height);

}  // namespace effect
