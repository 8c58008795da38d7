// DIB sections: the one format offered, zeroed memory, and sizes refused before allocation.
#include <limits>
#include <ostream>
#include <vector>

#include "tests/platform/layer/test_support.h"
#include "tests/support/test_names.h"

namespace platform::layer_test {
namespace {

class DibSectionTest : public LayerTest {};

TEST_F(DibSectionTest, StartsAllZeroAndGivesItsMemory) {
  ScreenDc screen;
  const BITMAPINFO info = header(5, 3);
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(screen.get(), &info, dib_rgb_colors, &bits, nullptr, 0);
  ASSERT_NE(bitmap, nullptr);
  ASSERT_NE(bits, nullptr);
  const auto* bytes = static_cast<const std::uint8_t*>(bits);
  // A row of 5 pixels takes 15 bytes, padded to 16, so the loop covers 48 bytes, padding included.
  for (std::size_t i = 0; i < dib_stride(5) * 3; ++i) EXPECT_EQ(bytes[i], 0) << "byte " << i;
  EXPECT_EQ(DeleteObject(bitmap), bool_true);
}

// Sections come and go every frame, and the layer makes new ones from the memory of those it
// deleted; whatever an earlier section held, a new one starts all zero, padding included.
struct Reuse {
  const char* what;
  int width, height;
};

void PrintTo(const Reuse& c, std::ostream* os) {
  *os << c.what << ' ' << c.width << 'x' << c.height;
}

class DibSectionReuseTest : public LayerTest, public ::testing::WithParamInterface<Reuse> {};

TEST_P(DibSectionReuseTest, StartsAllZeroAfterAnEarlierSectionFilledTheSameMemory) {
  ScreenDc screen;
  MemoryDc dc(screen.get());
  Section keeper(dc.get(), 1, 1);  // one section stays alive, so the deleted one's memory is kept
  // From the second round on, a section of the tested size has also been made and deleted, so
  // reuse is tried after both sizes.
  for (int round = 0; round < 3; ++round) {
    {
      const BITMAPINFO earlier = header(7, 5);
      void* bits = nullptr;
      const HBITMAP dirty = CreateDIBSection(dc.get(), &earlier, dib_rgb_colors, &bits, nullptr, 0);
      ASSERT_NE(dirty, nullptr);
      // Fills all 120 bytes, 5 rows of 24, with a non-zero value. The three padding bytes of each
      // row are dirtied as well, so leftovers there would be seen too.
      std::memset(bits, 0xA5, dib_stride(7) * 5);
      ASSERT_EQ(DeleteObject(dirty), bool_true);
    }
    const Reuse& c = GetParam();
    BITMAPINFO info = header(c.width, c.height);
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(dc.get(), &info, dib_rgb_colors, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    const auto* bytes = static_cast<const std::uint8_t*>(bits);
    const std::size_t size =
        dib_stride(static_cast<std::uint64_t>(c.width)) * static_cast<std::size_t>(c.height);
    // ASSERT stops at the first wrong byte instead of reporting hundreds of them.
    for (std::size_t i = 0; i < size; ++i)
      ASSERT_EQ(bytes[i], 0) << "round " << round << ", byte " << i;
    // Starts as 0xFF so that a row GetDIBits failed to deliver could not pass for a zero one.
    std::vector<std::uint8_t> rows(size, 0xFF);
    EXPECT_EQ(GetDIBits(dc.get(), bitmap, 0, static_cast<UINT>(c.height), rows.data(), &info,
                        dib_rgb_colors),
              c.height);
    const std::size_t stride = dib_stride(static_cast<std::uint64_t>(c.width));
    // Compares pixel bytes only. In the 7 pixel wide case that is bytes 0 to 20 of each row,
    // leaving out the buffer's padding at 21 to 23.
    for (std::size_t y = 0; y < static_cast<std::size_t>(c.height); ++y)
      for (std::size_t x = 0; x < 3 * static_cast<std::size_t>(c.width); ++x)
        ASSERT_EQ(rows[y * stride + x], 0);
    ASSERT_EQ(DeleteObject(bitmap), bool_true);
  }
}

// Against the 120 bytes just freed, these need 24, 120, 112 and 540 bytes, so a new section may be
// smaller than, equal to or larger than the old memory.
INSTANTIATE_TEST_SUITE_P(Sizes, DibSectionReuseTest,
                         ::testing::Values(Reuse{"smaller", 3, 2}, Reuse{"same", 7, 5},
                                           Reuse{"other shape", 5, 7}, Reuse{"larger", 20, 9}),
                         twirlix_test::NameFromPrintTo());

struct BadHeader {
  const char* what;
  // Breaks one thing in an otherwise valid 4 × 4 request. The usage and the mapping are passed
  // separately because they are arguments of the call, not fields of the header.
  void (*spoil)(BITMAPINFO&, UINT& usage, bool& mapped);
};

void PrintTo(const BadHeader& c, std::ostream* os) {
  *os << c.what;
}

class DibSectionRefusalTest : public LayerTest, public ::testing::WithParamInterface<BadHeader> {};

TEST_P(DibSectionRefusalTest, GivesNullAndNoMemory) {
  ScreenDc screen;
  BITMAPINFO info = header(4, 4);
  UINT usage = dib_rgb_colors;
  bool mapped = false;
  GetParam().spoil(info, usage, mapped);
  int mapping = 0;
  // Points at something non-null beforehand, so the null found afterwards must have been written
  // by the refused call. The same variable supplies a non-null mapping argument where a case wants
  // one.
  void* bits = &mapping;
  const LiveHandles before = live_handles();
  EXPECT_EQ(CreateDIBSection(screen.get(), &info, usage, &bits, mapped ? &mapping : nullptr, 0),
            nullptr);
  EXPECT_EQ(bits, nullptr);
  EXPECT_EQ(live_handles(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Headers, DibSectionRefusalTest,
    ::testing::Values(
        BadHeader{"zero width", [](BITMAPINFO& i, UINT&, bool&) { i.bmiHeader.biWidth = 0; }},
        BadHeader{"zero height", [](BITMAPINFO& i, UINT&, bool&) { i.bmiHeader.biHeight = 0; }},
        BadHeader{"negative width", [](BITMAPINFO& i, UINT&, bool&) { i.bmiHeader.biWidth = -4; }},
        BadHeader{"bottom-up rows", [](BITMAPINFO& i, UINT&, bool&) { i.bmiHeader.biHeight = 4; }},
        BadHeader{"32 bits", [](BITMAPINFO& i, UINT&, bool&) { i.bmiHeader.biBitCount = 32; }},
        BadHeader{"compressed", [](BITMAPINFO& i, UINT&, bool&) { i.bmiHeader.biCompression = 1; }},
        BadHeader{"wrong header size",
                  [](BITMAPINFO& i, UINT&, bool&) { i.bmiHeader.biSize = 12; }},
        BadHeader{"two planes", [](BITMAPINFO& i, UINT&, bool&) { i.bmiHeader.biPlanes = 2; }},
        BadHeader{"palette usage", [](BITMAPINFO&, UINT& u, bool&) { u = 1; }},
        BadHeader{"file mapping", [](BITMAPINFO&, UINT&, bool& m) { m = true; }},
        BadHeader{"just over 1 GiB",
                  [](BITMAPINFO& i, UINT&, bool&) {
                    i.bmiHeader.biWidth = 1 << 14;  // 48 KiB rows
                    // A row is 3 × 16384 = 49152 bytes, and 2^30 / 49152 rounds down to 21845. One
                    // more row gives 21846, or 1073774592 bytes, 32768 over the limit. The height
                    // is negative because rows run from the top down.
                    i.bmiHeader.biHeight = -((1 << 30) / (3 << 14) + 1);
                  }},
        BadHeader{"hostile size",
                  [](BITMAPINFO& i, UINT&, bool&) {
                    // Three bytes per pixel make a row of over 6 × 10^9 bytes, more than 32 bits
                    // can hold.
                    i.bmiHeader.biWidth = std::numeric_limits<LONG>::max();
                    // The lowest LONG has no positive counterpart in LONG, so a plain negation to
                    // get the row count would overflow. The full size, about 1.4 × 10^19 bytes, is
                    // also beyond a signed 64-bit integer.
                    i.bmiHeader.biHeight = std::numeric_limits<LONG>::min();
                  }}),
    twirlix_test::NameFromPrintTo());

// The first call lacks only the context and the second only the header, so each refusal has a
// single cause.
TEST_F(DibSectionTest, NeedsALiveContext) {
  const BITMAPINFO info = header(2, 2);
  void* bits = nullptr;
  EXPECT_EQ(CreateDIBSection(nullptr, &info, dib_rgb_colors, &bits, nullptr, 0), nullptr);
  ScreenDc screen;
  EXPECT_EQ(CreateDIBSection(screen.get(), nullptr, dib_rgb_colors, &bits, nullptr, 0), nullptr);
}

TEST_F(DibSectionTest, EveryCallOnANullBitmapFails) {
  ScreenDc screen;
  MemoryDc dc(screen.get());
  BITMAPINFO info = header(1, 1);
  // One full row for a bitmap of width 1, so the null bitmap is the only thing wrong with the two
  // transfer calls.
  std::uint8_t buffer[4] = {};
  EXPECT_EQ(SelectObject(dc.get(), nullptr), nullptr);
  EXPECT_EQ(DeleteObject(nullptr), bool_false);
  EXPECT_EQ(GetDIBits(dc.get(), nullptr, 0, 1, buffer, &info, dib_rgb_colors), 0);
  EXPECT_EQ(SetDIBits(dc.get(), nullptr, 0, 1, buffer, &info, dib_rgb_colors), 0);
}

}  // namespace
}  // namespace platform::layer_test
