// DIB sections: the one format offered, zeroed memory, and sizes refused before allocation.
#include <limits>
#include <ostream>

#include "layer_test_support.h"
#include "tests/support/test_names.h"

namespace platform::layer_test {
namespace {

class DibSectionTest : public LayerTest {};

// A row of 5 pixels at 3 bytes is 15 bytes, padded to 16 as DIB rows are, so 48 bytes are checked,
// the padding included.
TEST_F(DibSectionTest, StartsAllZeroAndGivesItsMemory) {
  ScreenDc screen;
  const BITMAPINFO info = header(5, 3);
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(bitmap, nullptr);
  ASSERT_NE(bits, nullptr);
  const auto* bytes = static_cast<const std::uint8_t*>(bits);
  for (std::size_t i = 0; i < dib_stride(5) * 3; ++i) EXPECT_EQ(bytes[i], 0) << "byte " << i;
  EXPECT_EQ(DeleteObject(bitmap), TRUE);
}

// One way to spoil a request that is otherwise valid. The usage and the file mapping are arguments
// of the call and not header fields, so spoil gets them separately.
struct BadHeader {
  const char* what;
  void (*spoil)(BITMAPINFO&, UINT& usage, bool& mapped);
};

// GoogleTest finds this by argument-dependent lookup and shows the words in place of the raw bytes
// of the struct.
void PrintTo(const BadHeader& c, std::ostream* os) {
  *os << c.what;
}

// LayerTest already brings the ::testing::Test base, so only the parameter interface is added;
// TestWithParam would bring that base in twice.
class DibSectionRefusalTest : public LayerTest, public ::testing::WithParamInterface<BadHeader> {};

TEST_P(DibSectionRefusalTest, GivesNullAndNoMemory) {
  ScreenDc screen;
  BITMAPINFO info = header(4, 4);
  UINT usage = DIB_RGB_COLORS;
  bool mapped = false;
  GetParam().spoil(info, usage, mapped);
  int mapping = 0;
  // Starts as a non-null pointer, so the null found afterwards proves that the refused call
  // cleared it. The same variable's address serves as a non-null file mapping.
  void* bits = &mapping;
  // Counted after the screen context is open, so a difference can come only from the refused call.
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
                    // 2^30 / 49152 is 21845 rounded down, and one row more gives 21846 rows, 32768
                    // bytes over 1 GiB. The height is negative, for rows from the top down, so the
                    // size is the one thing wrong.
                    i.bmiHeader.biHeight = -((1 << 30) / (3 << 14) + 1);
                  }},
        BadHeader{"hostile size",
                  [](BITMAPINFO& i, UINT&, bool&) {
                    // Three bytes for each pixel of this width overflow 32 bits, and the smallest
                    // LONG has no positive counterpart, so negating it overflows too. The refusal
                    // must come before such arithmetic is relied on.
                    i.bmiHeader.biWidth = std::numeric_limits<LONG>::max();
                    i.bmiHeader.biHeight = std::numeric_limits<LONG>::min();
                  }}),
    twirlix_test::NameFromPrintTo());

// Checks the two pointers one at a time: a null context with a good header, then a live context
// with no header.
TEST_F(DibSectionTest, NeedsALiveContext) {
  const BITMAPINFO info = header(2, 2);
  void* bits = nullptr;
  EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  ScreenDc screen;
  EXPECT_EQ(CreateDIBSection(screen.get(), nullptr, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
}

// The other arguments are valid, so the null bitmap is the sole cause of failure. The buffer holds
// one row of one pixel, 3 bytes padded to 4. Failure shows as null, FALSE or zero rows, depending
// on the call.
TEST_F(DibSectionTest, EveryCallOnANullBitmapFails) {
  ScreenDc screen;
  MemoryDc dc(screen.get());
  BITMAPINFO info = header(1, 1);
  std::uint8_t buffer[4] = {};
  EXPECT_EQ(SelectObject(dc.get(), nullptr), nullptr);
  EXPECT_EQ(DeleteObject(nullptr), FALSE);
  EXPECT_EQ(GetDIBits(dc.get(), nullptr, 0, 1, buffer, &info, DIB_RGB_COLORS), 0);
  EXPECT_EQ(SetDIBits(dc.get(), nullptr, 0, 1, buffer, &info, DIB_RGB_COLORS), 0);
}

}  // namespace
}  // namespace platform::layer_test
