// Moving pixels between an XImage of a 24-bit TrueColor screen (32 bits a pixel, red, green and
// blue in the low three bytes of the pixel value) and a Surface. Both byte orders are read, so a
// remote server of the other endianness gives the same pixels. The rows go through the best path
// of platform/pixel_rows that this machine runs; tests name a path to compare it with another.
#pragma once

#include <X11/Xlib.h>

#include "platform/pixel_rows/path.h"
#include "platform/surface.h"

namespace platform::layer::x11 {

// Whether the server stores the screen's pixels in a form these functions handle.
bool pixel_format_supported(::Display* display, int screen);

// Copies the whole image into `target` with its top left at (x, y); the caller has clipped it.
void image_to_surface(const XImage& image, Surface& target, int x, int y);
// Fills the whole image from `source`'s pixels starting at (x, y); the caller has clipped it.
// The unused byte of every pixel becomes zero; the bytes past a row's pixels keep theirs.
void surface_to_image(const Surface& source, int x, int y, XImage& image);

// The same through a chosen path (one this machine cannot run, or an image of the other byte
// order, takes the portable one).
void image_to_surface(const XImage& image, Surface& target, int x, int y, pixel_rows::RowPath path);
void surface_to_image(const Surface& source, int x, int y, XImage& image, pixel_rows::RowPath path);

}  // namespace platform::layer::x11
