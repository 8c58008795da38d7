// Helpers for the platform layer's tests: a fixture that puts a small headless display in place and
// checks that a test leaves no handle alive, RAII owners for contexts and sections, and a test
// picture whose every pixel differs from its neighbours in each channel.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/display.h"
#include "platform/layer.h"
#include "platform/surface.h"
#include "platform/win32.h"

namespace platform::layer_test {

// Blue holds x, green holds y, red a fixed mark: a mirror, a shift or a swap shows at once.
inline Color pattern(int x, int y) {
  return Color{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 0xC8};
}
inline Surface pattern_surface(int width, int height) {
  Surface s(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) s.set_pixel(x, y, pattern(x, y));
  return s;
}
constexpr Color marker{0x11, 0x22, 0x33};
constexpr Color desktop_color{0x40, 0x50, 0x60};

// Where pixel (x, y) of a section or buffer `width` pixels wide starts; none of them is negative.
inline std::size_t pixel_offset(int width, int x, int y) {
  return static_cast<std::size_t>(y) * dib_stride(static_cast<std::uint64_t>(width)) +
         3 * static_cast<std::size_t>(x);
}

inline BITMAPINFO header(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = bi_rgb;
  info.bmiHeader.biSizeImage =
      static_cast<DWORD>(dib_stride(static_cast<std::uint64_t>(width > 0 ? width : 0)) *
                         static_cast<std::size_t>(height > 0 ? height : 0));
  return info;
}

class ScreenDc {
 public:
  ScreenDc() : dc_(GetDC(nullptr)) {}
  ~ScreenDc() { ReleaseDC(nullptr, dc_); }
  ScreenDc(const ScreenDc&) = delete;
  ScreenDc& operator=(const ScreenDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_;
};

class MemoryDc {
 public:
  explicit MemoryDc(HDC compatible) : dc_(CreateCompatibleDC(compatible)) {}
  ~MemoryDc() { DeleteDC(dc_); }
  MemoryDc(const MemoryDc&) = delete;
  MemoryDc& operator=(const MemoryDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_;
};

// A DIB section with direct access to its memory, so tests can set and check pixels without the
// scan-line calls under test. Must be deselected before it goes out of scope.
class Section {
 public:
  Section(HDC dc, int width, int height) : width_(width), height_(height) {
    const BITMAPINFO info = header(width, height);
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(dc, &info, dib_rgb_colors, &bits, nullptr, 0);
    bits_ = static_cast<std::uint8_t*>(bits);
  }
  ~Section() { DeleteObject(bitmap_); }
  Section(const Section&) = delete;
  Section& operator=(const Section&) = delete;

  HBITMAP get() const { return bitmap_; }
  int width() const { return width_; }
  int height() const { return height_; }

  Color pixel(int x, int y) const {
    const std::uint8_t* p = bits_ + pixel_offset(width_, x, y);
    return Color{p[0], p[1], p[2]};
  }
  void set_pixel(int x, int y, Color c) {
    std::uint8_t* p = bits_ + pixel_offset(width_, x, y);
    p[0] = c.blue;
    p[1] = c.green;
    p[2] = c.red;
  }
  void fill(Color c) {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) set_pixel(x, y, c);
  }
  void fill_pattern() {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) set_pixel(x, y, pattern(x, y));
  }

 private:
  int width_;
  int height_;
  HBITMAP bitmap_ = nullptr;
  std::uint8_t* bits_ = nullptr;
};

// Puts a display of the given size with a plain desktop in place; at the end every handle made
// during the test must be gone again.
class LayerTest : public ::testing::Test {
 protected:
  explicit LayerTest(int width = 8, int height = 6) : scope_(make_display(width, height)) {}
  void TearDown() override { EXPECT_EQ(live_handles(), at_start_); }

  Display& display() { return current_display(); }

 private:
  static std::unique_ptr<Display> make_display(int width, int height) {
    Surface desktop(width, height);
    desktop.fill(desktop_color);
    return make_headless_display(std::move(desktop));
  }

  DisplayScope scope_;
  LiveHandles at_start_ = live_handles();
};

}  // namespace platform::layer_test
