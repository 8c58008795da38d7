#include "effect/section_transfer.h"

#include <cstring>

#include "platform/changed_rows.h"

namespace effect {

platform::BITMAPINFO bitmap_header(int width, int height) {
  platform::BITMAPINFO info{};
  platform::BITMAPINFOHEADER& h = info.bmiHeader;
  h.biSize = sizeof(platform::BITMAPINFOHEADER);
  h.biWidth = width;
  h.biHeight = -height;
  h.biPlanes = 1;
  h.biBitCount = 24;
  h.biCompression = platform::bi_rgb;
  h.biSizeImage = static_cast<platform::DWORD>(
      platform::dib_stride(static_cast<std::uint64_t>(width < 0 ? 0 : width)) *
      static_cast<std::uint64_t>(height < 0 ? 0 : height));
  return info;
}

namespace {

// The scan line the edge-losing transfers start at, and the one the whole ones start at.
constexpr platform::UINT from_second_line = 1;
constexpr platform::UINT from_first_line = 0;

int get_rows(platform::HDC dc, platform::HBITMAP section, Bitmap24& pixels, platform::UINT start) {
  platform::BITMAPINFO info = bitmap_header(pixels.width(), pixels.height());
  return platform::GetDIBits(dc, section, start, static_cast<platform::UINT>(pixels.height()),
                             pixels.data(), &info, platform::dib_rgb_colors);
}

}  // namespace

int read_rows(platform::HDC dc, platform::HBITMAP section, Bitmap24& pixels) {
  return get_rows(dc, section, pixels, from_second_line);
}

int read_rows_over(platform::HDC dc, platform::HBITMAP section, Bitmap24& pixels) {
  if (pixels.empty()) return read_rows(dc, section, pixels);
  // The read delivers every row but one edge row, or none: clearing the two edge rows beforehand
  // is enough, unless (against its contract) it delivered something else, when all is cleared.
  std::memset(pixels.row(0), 0, pixels.stride());
  std::memset(pixels.row(pixels.height() - 1), 0, pixels.stride());
  const int scan_lines = read_rows(dc, section, pixels);
  if (scan_lines != pixels.height() - 1) std::memset(pixels.data(), 0, pixels.size_bytes());
  return scan_lines;
}

int read_whole_rows_over(platform::HDC dc, platform::HBITMAP section, Bitmap24& pixels) {
  if (pixels.empty()) return read_whole_rows(dc, section, pixels);
  // A whole read delivers every row or fails; only a failed one leaves bytes to clear.
  const int scan_lines = read_whole_rows(dc, section, pixels);
  if (scan_lines != pixels.height()) std::memset(pixels.data(), 0, pixels.size_bytes());
  return scan_lines;
}

int write_rows(platform::HDC dc, platform::HBITMAP section, const Bitmap24& pixels) {
  const platform::BITMAPINFO info = bitmap_header(pixels.width(), pixels.height());
  return platform::SetDIBits(dc, section, from_second_line,
                             static_cast<platform::UINT>(pixels.height()), pixels.data(), &info,
                             platform::dib_rgb_colors);
}

int read_whole_rows(platform::HDC dc, platform::HBITMAP section, Bitmap24& pixels) {
  return get_rows(dc, section, pixels, from_first_line);
}

int write_changed_whole_rows(platform::HDC dc, platform::HBITMAP section, const Bitmap24& pixels,
                             const platform::Rect& changed) {
  const platform::BITMAPINFO info = bitmap_header(pixels.width(), pixels.height());
  return platform::set_changed_rows(dc, section, from_first_line,
                                    static_cast<platform::UINT>(pixels.height()), pixels.data(),
                                    &info, platform::dib_rgb_colors, changed);
}

platform::HBITMAP make_section(platform::HDC dc, int width, int height) {
  const platform::BITMAPINFO info = bitmap_header(width, height);
  void* bits = nullptr;
  return platform::CreateDIBSection(dc, &info, platform::dib_rgb_colors, &bits, nullptr, 0);
}

}  // namespace effect
