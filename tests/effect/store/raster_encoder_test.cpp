/*
 * These tests pin down how a byte stream becomes a raster file: a 4-byte little-endian count, then
 * 5 bytes for each run, its value and its length. RunCursor cuts the stream into runs, and the
 * encoder writes them to a vector or a sink. Passing small limits lets a few bytes exercise run
 * splitting and refusal.
 */
#include "effect/store/raster_encoder.h"

#include <gtest/gtest.h>

#include <vector>

#include "effect/Bitmap24.h"

namespace effect::store {
namespace {

using Bytes = std::vector<std::uint8_t>;

// next fills run and returns false at the end of the stream, which ends the loop.
std::vector<RasterRun> runs_of(std::span<const std::uint8_t> stream, std::int32_t longest) {
  std::vector<RasterRun> runs;
  RunCursor cursor(stream, longest);
  for (RasterRun run; cursor.next(run);) runs.push_back(run);
  return runs;
}

// 50 rows of 300 bytes make 15000 = 0x3A98, stored as 98 3A 00 00 after the value 0.
TEST(RasterEncoder, AllBlack100x50FormIsOneRunInNineBytes) {
  const Bitmap24 black(100, 50);
  ASSERT_EQ(black.size_bytes(), 15000u);
  EXPECT_EQ(encode_raster_file({black.data(), black.size_bytes()}),
            (Bytes{0x01, 0x00, 0x00, 0x00, 0x00, 0x98, 0x3A, 0x00, 0x00}));
}

TEST(RasterEncoder, WritesCountThenValueAndCountOfEachRun) {
  const Bytes stream{0x01, 0x01, 0x02};
  EXPECT_EQ(encode_raster_file(stream), (Bytes{0x02, 0x00, 0x00, 0x00, 0x01, 0x02, 0x00, 0x00, 0x00,
                                               0x02, 0x01, 0x00, 0x00, 0x00}));
}

TEST(RasterEncoder, EmptyStreamGivesACountOfZeroAndNoRecords) {
  EXPECT_EQ(encode_raster_file({}), (Bytes{0x00, 0x00, 0x00, 0x00}));
}

// Padding bytes take part in the runs like any other byte, and runs go on across rows.
TEST(RasterEncoder, RunsCoverPaddingBytesAndCrossRows) {
  struct Case {
    int width;
    std::size_t stride;
    std::vector<RasterRun> runs;  // of two white rows
  };
  // Width 5 has 15 pixel bytes and one zero of padding, which breaks the white run in each row.
  // Width 4 needs no padding, so its two rows join into one run of 24.
  const Case cases[] = {
      {1, 4, {{0xFF, 3}, {0x00, 1}, {0xFF, 3}, {0x00, 1}}},
      {4, 12, {{0xFF, 24}}},
      {5, 16, {{0xFF, 15}, {0x00, 1}, {0xFF, 15}, {0x00, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("width " + std::to_string(c.width));
    Bitmap24 white(c.width, 2);
    white.fill({0xFF, 0xFF, 0xFF});
    EXPECT_EQ(white.stride(), c.stride);
    EXPECT_EQ(runs_of({white.data(), white.size_bytes()}, longest_file_run), c.runs);
  }
}

// A stretch longer than a record's count can hold goes into several records of the same value.
TEST(RasterEncoder, SplitsAStretchLongerThanTheLongestRun) {
  const Bytes stream{7, 7, 7, 7, 7, 7, 7, 9};
  // Seven equal bytes under a limit of 3 split into 3 + 3 + 1, and count_runs has to count the
  // pieces.
  EXPECT_EQ(runs_of(stream, 3), (std::vector<RasterRun>{{7, 3}, {7, 3}, {7, 1}, {9, 1}}));
  EXPECT_EQ(count_runs(stream, 3), 4u);
  EXPECT_EQ(encode_raster_file(stream, {.longest_run = 3}),
            (Bytes{4, 0, 0, 0, 7, 3, 0, 0, 0, 7, 3, 0, 0, 0, 7, 1, 0, 0, 0, 9, 1, 0, 0, 0}));
}

TEST(RasterEncoder, RefusesMoreRunsThanTheCountFieldHolds) {
  class CountingSink : public RasterSink {
   public:
    void write(std::span<const std::uint8_t>) override { ++calls; }
    int calls = 0;
  } sink;
  const Bytes stream{1, 2, 3};
  EXPECT_FALSE(encode_raster(stream, sink, {.most_runs = 2}));
  // A refused stream writes nothing at all, not even the count. An accepted one makes one write
  // for the count and two for each record.
  EXPECT_EQ(sink.calls, 0);
  EXPECT_TRUE(encode_raster(stream, sink, {.most_runs = 3}));
  EXPECT_EQ(sink.calls, 1 + 2 * 3);
}

}  // namespace
}  // namespace effect::store
