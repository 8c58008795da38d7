// The fast PNG writer for frames: whatever the number of bands it cuts a picture into, a PNG
// reader gives back every pixel, and a file it cannot write is reported and not left behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <random>
#include <string>

#include "tests/support/scratch_dir.h"
#include "tests/support/test_names.h"
#include "tools/common/png_fast_writer.h"
#include "tools/common/png_io.h"
#include "tools/common/tool_error.h"

namespace {

using test_support::ScratchDir;

platform::Surface noise(int width, int height, std::uint32_t seed) {
  platform::Surface picture(width, height);
  std::mt19937 random(seed);  // 32-bit results
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const auto bits = static_cast<std::uint32_t>(random());
      // Runs of one colour as well as noise, so the bands hold both kinds of data.
      const std::uint32_t value = (x / 7 + y / 5) % 3 == 0 ? 0x102030u : bits;
      picture.set_pixel(
          x, y,
          platform::Color{static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                          static_cast<std::uint8_t>(value >> 16)});
    }
  return picture;
}

struct PictureSize {
  const char* what;
  int width, height;
};

void PrintTo(const PictureSize& size, std::ostream* os) {
  *os << size.what << ' ' << size.width << 'x' << size.height;
}

class PngFastWriterTest : public testing::TestWithParam<PictureSize> {};

TEST_P(PngFastWriterTest, ReadsBackPixelForPixel) {
  const PictureSize& size = GetParam();
  ScratchDir scratch;
  const platform::Surface picture = noise(size.width, size.height, 7);
  tools::common::write_png_fast(scratch.file("frame.png"), picture);
  EXPECT_EQ(tools::common::read_png(scratch.file("frame.png"), "frame"), picture);
}

INSTANTIATE_TEST_SUITE_P(Bands, PngFastWriterTest,
                         testing::Values(PictureSize{"one pixel", 1, 1},
                                         PictureSize{"padded rows one band", 5, 31},
                                         PictureSize{"two bands", 33, 64},
                                         PictureSize{"uneven bands", 101, 261},
                                         PictureSize{"as many bands as threads", 640, 1100}),
                         twirlix_test::NameFromPrintTo());

TEST(PngFastWriter, ReportsAFileItCannotWriteAndLeavesNone) {
  ScratchDir scratch;
  const std::string path = scratch.file("missing/frame.png");
  try {
    tools::common::write_png_fast(path, noise(4, 4, 1));
    FAIL() << "no error";
  } catch (const tools::common::ToolError& error) {
    EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
  }
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_THROW(tools::common::write_png_fast(scratch.file("empty.png"), platform::Surface()),
               tools::common::ToolError);
}

}  // namespace
