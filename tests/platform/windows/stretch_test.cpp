// Wine's StretchBlt between 24-bit DIB sections in the context's default stretch mode
// (BLACKONWHITE), against our Linux layer's rule: target pixel x of w takes source pixel
// floor((2x + 1) * sw / (2w)). Wine ANDs together the source pixels that fall on one target
// pixel when it shrinks, and repeats pixels when it grows; the frames of both effects, which
// shrink the form's image, differ from the Linux build's by that much.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "effect/section_transfer.h"
#include "platform/win32.h"

namespace {

// A one-row section through its own memory: Wine's scan-line transfers move nothing on one row.
struct RowSection {
  platform::HBITMAP bitmap = nullptr;
  std::uint8_t* bits = nullptr;
  RowSection(platform::HDC dc, int width) {
    const platform::BITMAPINFO info = effect::bitmap_header(width, 1);
    void* raw = nullptr;
    bitmap = platform::CreateDIBSection(dc, &info, platform::dib_rgb_colors, &raw, nullptr, 0);
    bits = static_cast<std::uint8_t*>(raw);
  }
  ~RowSection() { platform::DeleteObject(bitmap); }
  RowSection(const RowSection&) = delete;
  RowSection& operator=(const RowSection&) = delete;
};

std::vector<int> stretched_row(const std::vector<int>& source, int width) {
  const platform::HDC screen = platform::GetDC(nullptr);
  const platform::HDC from = platform::CreateCompatibleDC(screen);
  const platform::HDC to = platform::CreateCompatibleDC(screen);
  const int source_width = static_cast<int>(source.size());
  std::vector<int> row;
  {
    RowSection from_section(from, source_width);
    RowSection to_section(to, width);
    for (std::size_t x = 0; x < source.size(); ++x)
      std::fill_n(from_section.bits + 3 * x, 3, static_cast<std::uint8_t>(source[x]));
    const platform::HGDIOBJ from_old = platform::SelectObject(from, from_section.bitmap);
    const platform::HGDIOBJ to_old = platform::SelectObject(to, to_section.bitmap);
    platform::StretchBlt(to, 0, 0, width, 1, from, 0, 0, source_width, 1, platform::srccopy);
    ::GdiFlush();
    for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x)
      row.push_back(to_section.bits[3 * x]);
    platform::SelectObject(from, from_old);
    platform::SelectObject(to, to_old);
  }
  platform::DeleteDC(from);
  platform::DeleteDC(to);
  platform::ReleaseDC(nullptr, screen);
  return row;
}

struct StretchCase {
  std::vector<int> source;
  int width;
  std::vector<int> wine;   // what Wine gives
  std::vector<int> linux;  // what our Linux layer gives
};

TEST(WineStretchBlt, ShrinkingAndsTheDroppedPixelsWhereLinuxSamplesTheNearest) {
  const StretchCase cases[] = {
      {{0xF0, 0x0F, 0xCC, 0x33}, 2, {0x00, 0x00}, {0x0F, 0x33}},
      {{0xFF, 0xF0, 0x3C, 0xFF, 0x0F, 0xFF}, 3, {0xF0, 0x3C, 0x0F}, {0xF0, 0xFF, 0xFF}},
      {{0xF0, 0x0F, 0xCC, 0x33},
       8,
       {0xF0, 0xF0, 0x0F, 0x0F, 0xCC, 0xCC, 0x33, 0x33},
       {0xF0, 0xF0, 0x0F, 0x0F, 0xCC, 0xCC, 0x33, 0x33}},
      {{0x12, 0x34, 0x56}, 3, {0x12, 0x34, 0x56}, {0x12, 0x34, 0x56}},
  };
  for (const StretchCase& c : cases) {
    EXPECT_EQ(stretched_row(c.source, c.width), c.wine) << c.source.size() << " to " << c.width;
    EXPECT_NE(c.wine == c.linux, c.source.size() > static_cast<std::size_t>(c.width))
        << "the table says where the two differ: only when shrinking";
  }
}

}  // namespace
