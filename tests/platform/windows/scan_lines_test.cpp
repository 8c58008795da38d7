// Wine's scan-line transfers on top-down 24-bit sections, as the effects call them (start scan
// line 1, lines = the section's height), against our Linux layer's rule (rows 0 ... h - 2 move
// between the same rows, h - 1 returned, 0 for one row). Wine is a real peer, not proof of what
// Windows does; this says where it stands so a change shows.
//
//   GetDIBits: as our layer for h >= 2 (rows 0 ... h - 2, result h - 1); for one row it returns
//   1 and moves nothing, where ours returns 0. A one-row closing frame is therefore drawn under
//   Wine, from a zero buffer, where the Linux build skips it.
//   SetDIBits: buffer rows 1 ... h - 1 go into section rows 0 ... h - 2 and the result is h, so
//   every composed frame reaches the screen one row higher than on Linux: screen row r of the
//   frame shows output row r + 1, the section's last row keeps what it had (zeros), and the strip
//   repainted after each frame covers the form's bottom rows as before.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "effect/section_transfer.h"
#include "platform/win32.h"

namespace {

struct Section {
  platform::HDC screen = platform::GetDC(nullptr);
  platform::HDC memory = platform::CreateCompatibleDC(screen);
  effect::Bitmap24 layout;
  platform::HBITMAP bitmap = nullptr;
  std::uint8_t* bits = nullptr;

  explicit Section(int height) : layout(3, height) {
    platform::BITMAPINFO info = effect::bitmap_header(layout.width(), layout.height());
    void* raw = nullptr;
    bitmap = platform::CreateDIBSection(memory, &info, platform::dib_rgb_colors, &raw, nullptr, 0);
    bits = static_cast<std::uint8_t*>(raw);
  }
  ~Section() {
    platform::DeleteObject(bitmap);
    platform::DeleteDC(memory);
    platform::ReleaseDC(nullptr, screen);
  }
  Section(const Section&) = delete;
  Section& operator=(const Section&) = delete;

  std::uint8_t& first_byte(int row) {
    return bits[static_cast<std::size_t>(row) * layout.stride()];
  }
};

std::vector<int> first_bytes(const effect::Bitmap24& buffer) {
  std::vector<int> bytes;
  for (int row = 0; row < buffer.height(); ++row) bytes.push_back(buffer.row(row)[0]);
  return bytes;
}

struct TransferCase {
  int height;
  int got;                     // GetDIBits's result
  std::vector<int> read_rows;  // the buffer's rows after it (section row r holds 10 + r)
  int set;                     // SetDIBits's result
  std::vector<int> set_rows;   // the section's rows after it (buffer row r holds 50 + r)
};

TEST(WineScanLines, FromStartLineOneOnATopDownSection) {
  const TransferCase cases[] = {
      {1, 1, {0}, 1, {10}},
      {2, 1, {10, 0}, 2, {51, 11}},
      {4, 3, {10, 11, 12, 0}, 4, {51, 52, 53, 13}},
  };
  for (const TransferCase& c : cases) {
    Section section(c.height);
    ASSERT_NE(section.bitmap, nullptr);
    for (int row = 0; row < c.height; ++row)
      section.first_byte(row) = static_cast<std::uint8_t>(10 + row);

    effect::Bitmap24 buffer(3, c.height);
    platform::BITMAPINFO info = effect::bitmap_header(buffer.width(), buffer.height());
    const auto lines = static_cast<platform::UINT>(c.height);
    EXPECT_EQ(platform::GetDIBits(section.memory, section.bitmap, 1, lines, buffer.data(), &info,
                                  platform::dib_rgb_colors),
              c.got)
        << c.height << " rows";
    EXPECT_EQ(first_bytes(buffer), c.read_rows) << c.height << " rows";

    for (int row = 0; row < c.height; ++row)
      buffer.row(row)[0] = static_cast<std::uint8_t>(50 + row);
    EXPECT_EQ(platform::SetDIBits(section.memory, section.bitmap, 1, lines, buffer.data(), &info,
                                  platform::dib_rgb_colors),
              c.set)
        << c.height << " rows";
    std::vector<int> section_rows;
    for (int row = 0; row < c.height; ++row) section_rows.push_back(section.first_byte(row));
    EXPECT_EQ(section_rows, c.set_rows) << c.height << " rows";
  }
}

}  // namespace
