// RowSampler: every gathering path this processor runs packs the same bytes as a plain copy of
// each pixel, for the offsets stretches give (growing, shrinking a little, by half, by far, with
// repeats), and reads nothing past the end it is given even when the last pixel lies at it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <random>
#include <vector>

#include "platform/layer/gdi/row_sampler.h"

namespace platform::layer {
namespace {

struct Stretch {
  const char* name;
  int source_pixels;
  int target_pixels;
};

void PrintTo(const Stretch& s, std::ostream* os) {
  *os << s.name;
}

const char* path_name(SamplerPath path) {
  switch (path) {
    case SamplerPath::words:
      return "words";
    case SamplerPath::ssse3:
      return "ssse3";
    case SamplerPath::vbmi:
      return "vbmi";
  }
  return "?";
}

// The byte offsets of a nearest-neighbour stretch sampled at pixel centres.
std::vector<std::uint32_t> offsets_of(const Stretch& s) {
  std::vector<std::uint32_t> offsets;
  for (int i = 0; i < s.target_pixels; ++i) {
    const std::int64_t column =
        (2 * std::int64_t{i} + 1) * s.source_pixels / (2 * std::int64_t{s.target_pixels});
    offsets.push_back(static_cast<std::uint32_t>(3 * column));
  }
  return offsets;
}

class RowSamplerTest : public ::testing::TestWithParam<Stretch> {};

TEST_P(RowSamplerTest, EveryPathPacksThePixelsAsAPlainCopyDoes) {
  const Stretch s = GetParam();
  const std::vector<std::uint32_t> offsets = offsets_of(s);
  std::mt19937_64 random(static_cast<std::uint64_t>(s.source_pixels * 7919 + s.target_pixels));
  // The row ends exactly after its last pixel, so any read past it would leave the buffer.
  std::vector<std::uint8_t> source(3 * static_cast<std::size_t>(s.source_pixels));
  for (std::uint8_t& b : source) b = static_cast<std::uint8_t>(random());
  std::vector<std::uint8_t> expected(3 * offsets.size() + 8, 0xEE);
  for (std::size_t i = 0; i < offsets.size(); ++i)
    std::memcpy(expected.data() + 3 * i, source.data() + offsets[i], 3);
  for (const SamplerPath path : RowSampler::available_paths()) {
    const RowSampler sampler(offsets, path);
    std::vector<std::uint8_t> out(expected.size(), 0xEE);
    sampler.sample(out.data(), source.data(), source.data() + source.size());
    EXPECT_EQ(out, expected) << path_name(path);
  }
  if (RowSampler::available_paths().size() < 3)
    std::printf("this processor runs %zu of the 3 paths\n", RowSampler::available_paths().size());
}

INSTANTIATE_TEST_SUITE_P(
    Stretches, RowSamplerTest,
    ::testing::Values(Stretch{"grows", 37, 100}, Stretch{"same", 64, 64},
                      Stretch{"shrinks_a_little", 100, 77}, Stretch{"halves", 3840, 1882},
                      Stretch{"by_four", 1000, 250}, Stretch{"by_far", 3840, 128},
                      Stretch{"one_pixel", 1, 1}, Stretch{"to_one", 500, 1},
                      Stretch{"short_of_a_run", 50, 20}),
    [](const ::testing::TestParamInfo<Stretch>& param) { return param.param.name; });

}  // namespace
}  // namespace platform::layer
