// The palette bitmap "TTWIRLIX": the picture of TTwirlix on the designer's palette. A window
// turned by 45 degrees — black outline one pixel wide with its corners on the bitmap's edges at
// (10, 0), (23, 13), (13, 23) and (0, 10), a blue title bar three pixels wide along the edge from
// the top corner to the right corner, a silver body — on a white background. 24 × 24 pixels,
// 4 bits per pixel, the standard 16-colour palette.
//
// It is held as a bitmap resource holds it: a DIB, that is a BITMAPINFOHEADER, the 16-entry colour
// table and the pixel rows from the bottom row up, with no BITMAPFILEHEADER in front. Made at
// compile time by our own code.
#pragma once

#include <span>

namespace twirlix_package {

std::span<const unsigned char> palette_bitmap_dib();

}  // namespace twirlix_package
