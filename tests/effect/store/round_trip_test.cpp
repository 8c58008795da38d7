// Seeded random images through the encoder and the expander, each checked against a plain
// byte-by-byte encoder. A failing case names its seed; rerun it alone with
// --gtest_filter=RasterRoundTrip.* and TWIRLIX_RASTER_SEED=<seed>.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "effect/Bitmap24.h"
#include "effect/store/raster_encoder.h"
#include "effect/store/raster_expander.h"

namespace effect::store {
namespace {

std::vector<RasterRun> reference_runs(std::span<const std::uint8_t> stream) {
  std::vector<RasterRun> runs;
  for (const std::uint8_t byte : stream) {
    if (!runs.empty() && runs.back().value == byte) {
      ++runs.back().count;
    } else {
      runs.push_back({byte, 1});
    }
  }
  return runs;
}

std::vector<RasterRun> cursor_runs(std::span<const std::uint8_t> stream) {
  std::vector<RasterRun> runs;
  RunCursor cursor(stream);
  for (RasterRun run; cursor.next(run);) runs.push_back(run);
  return runs;
}

// Noise, a few colours in patches of random lengths (runs of every length, ending at every offset
// within a machine word), or one flat colour.
Bitmap24 random_image(std::mt19937& random) {
  const int width = std::uniform_int_distribution<int>(1, 67)(random);
  const int height = std::uniform_int_distribution<int>(1, 41)(random);
  Bitmap24 image(width, height);
  const int kind = std::uniform_int_distribution<int>(0, 2)(random);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> patch(1, 90);
  const std::uint8_t flat = static_cast<std::uint8_t>(byte(random));
  std::uint8_t value = flat;
  int left = 0;
  for (std::size_t i = 0; i < image.size_bytes(); ++i) {
    if (kind == 0) {
      value = static_cast<std::uint8_t>(byte(random));
    } else if (kind == 1 && left-- == 0) {
      value = static_cast<std::uint8_t>(byte(random) % 3);
      left = patch(random);
    }
    image.data()[i] = value;
  }
  return image;
}

void check_round_trip(std::uint32_t seed) {
  SCOPED_TRACE("TWIRLIX_RASTER_SEED=" + std::to_string(seed));
  std::mt19937 random(seed);
  const Bitmap24 image = random_image(random);
  const std::span<const std::uint8_t> stream(image.data(), image.size_bytes());

  ASSERT_EQ(cursor_runs(stream), reference_runs(stream));
  const std::vector<std::uint8_t> file = encode_raster_file(stream);
  EXPECT_EQ(file.size(), 4 + 5 * reference_runs(stream).size());

  Bitmap24 decoded(image.width(), image.height());
  ASSERT_TRUE(decode_raster_file(file, {decoded.data(), decoded.size_bytes()}));
  EXPECT_EQ(decoded, image);
}

TEST(RasterRoundTrip, RandomImagesDecodeToTheBytesEncoded) {
  if (const char* seed = std::getenv("TWIRLIX_RASTER_SEED")) {
    check_round_trip(static_cast<std::uint32_t>(std::strtoul(seed, nullptr, 10)));
    return;
  }
  for (std::uint32_t seed = 1; seed <= 300 && !HasFatalFailure(); ++seed) check_round_trip(seed);
}

}  // namespace
}  // namespace effect::store
