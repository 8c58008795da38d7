/*
 * These tests run the decoder on files held in memory. decode_raster_file covers the whole path;
 * read_run_count followed by expand_raster_records covers it in two steps that share one source,
 * so the count must be read first to leave the source at the first record. Expansion ends when N
 * records are taken, the buffer is full or a block comes back short. RecordingSource notes each
 * read so that the tests can check which of these ended it.
 */
#include "effect/store/raster_expander.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/machine/little_endian.h"

namespace effect::store {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A raster file from a count and records given as (value, count) pairs, plus any trailing bytes.
Bytes raster_file(std::uint32_t run_count,
                  const std::vector<std::pair<std::uint8_t, std::int32_t>>& records,
                  const Bytes& tail = {}) {
  const auto count = platform::machine::le32_bytes(run_count);
  Bytes file(count.begin(), count.end());
  for (const auto& [value, length] : records) {
    file.push_back(value);
    // The cast keeps the bits of a negative length, so -1 is stored as FF FF FF FF and must be
    // read back as signed.
    const auto field = platform::machine::le32_bytes(static_cast<std::uint32_t>(length));
    file.insert(file.end(), field.begin(), field.end());
  }
  file.insert(file.end(), tail.begin(), tail.end());
  return file;
}

TEST(RasterExpander, ExpandsOnlyWhatTheRecordsAndTheBufferAllow) {
  struct Case {
    std::string what;
    Bytes file;
    std::size_t buffer;
    Bytes expected;
  };
  // In the crossing case the first run takes 3 of the 6 bytes, so the run of 5 is cut to 3. Counts
  // of 0, -1 and INT32_MIN advance nothing, and the 9s after them land at the start.
  const Case cases[] = {
      {"N = 0 and nothing more", raster_file(0, {}), 3, {0, 0, 0}},
      {"runs short of the buffer leave zeros", raster_file(1, {{7, 2}}), 4, {7, 7, 0, 0}},
      {"a run crossing the end is cut", raster_file(2, {{7, 3}, {8, 5}}), 6, {7, 7, 7, 8, 8, 8}},
      {"runs after the end are dropped", raster_file(3, {{7, 4}, {8, 1}, {9, 1}}), 4, {7, 7, 7, 7}},
      {"records beyond N are ignored", raster_file(1, {{7, 2}, {8, 2}}), 4, {7, 7, 0, 0}},
      {"zero and negative counts write nothing",
       raster_file(4, {{7, 0}, {8, -1}, {6, INT32_MIN}, {9, 2}}),
       3,
       {9, 9, 0}},
      {"fewer records than N", raster_file(5, {{7, 2}}), 3, {7, 7, 0}},
      {"a partial record is never taken", raster_file(2, {{7, 1}}, {8, 2, 0}), 3, {7, 0, 0}},
      {"the largest count", raster_file(1, {{5, INT32_MAX}}), 5, {5, 5, 5, 5, 5}},
      {"a hostile N", raster_file(0xFFFFFFFF, {{7, 1}, {8, 1}}), 3, {7, 8, 0}},
      {"an empty buffer takes nothing", raster_file(1, {{7, 9}}), 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes pixels(c.buffer, 0);
    // Too few records still count as success; the call fails when the 4-byte count itself is
    // incomplete.
    EXPECT_TRUE(decode_raster_file(c.file, pixels));
    EXPECT_EQ(pixels, c.expected);
  }
}

TEST(RasterExpander, AFileShorterThanItsCountIsRefusedAndTouchesNothing) {
  for (const Bytes& file : {Bytes{}, Bytes{1}, Bytes{1, 0, 0}}) {
    // The buffer starts with 4s instead of zeros, so clearing it before the refusal would show.
    Bytes pixels{4, 4};
    EXPECT_FALSE(decode_raster_file(file, pixels));
    EXPECT_EQ(pixels, (Bytes{4, 4}));
  }
}

// Records the size of every read and what came back, as ReadFile would report them.
class RecordingSource : public ByteSource {
 public:
  explicit RecordingSource(const Bytes& bytes, std::size_t longest_read = SIZE_MAX)
      : inner_(bytes), longest_read_(longest_read) {}
  std::size_t read(std::span<std::uint8_t> buffer) override {
    // The request is capped before it reaches the inner source, while the log keeps the size the
    // caller asked for. A small longest_read thus gives short reads although bytes remain.
    const std::size_t got = inner_.read(buffer.first(std::min(buffer.size(), longest_read_)));
    reads.push_back({buffer.size(), got});
    return got;
  }
  std::vector<std::pair<std::size_t, std::size_t>> reads;  // asked, got

 private:
  MemoryByteSource inner_;
  std::size_t longest_read_;
};

TEST(RasterExpander, ReadsBlocksOf500UntilOneComesBackShort) {
  using Reads = std::vector<std::pair<std::size_t, std::size_t>>;
  struct Case {
    std::uint32_t run_count;
    std::size_t records;
    Reads reads;
    std::uint32_t taken;
  };
  // 101 records take 505 bytes, one full block and one of 5. With N = 102 the same short block
  // ends the reading, and no further read is made to confirm the end of the file.
  const Case cases[] = {
      {100, 100, {{4, 4}, {500, 500}}, 100},  // the 504-byte file: all N records in one block
      {101, 101, {{4, 4}, {500, 500}, {500, 5}}, 101},
      {102, 101, {{4, 4}, {500, 500}, {500, 5}}, 101},  // the file ends first
      {0, 0, {{4, 4}}, 0},
      {1, 250, {{4, 4}, {500, 500}}, 1},  // the rest is not read
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("N = " + std::to_string(c.run_count));
    const Bytes file = raster_file(
        c.run_count, std::vector<std::pair<std::uint8_t, std::int32_t>>(c.records, {3, 1}));
    RecordingSource source(file);
    // The buffer is larger than any case fills, so here a full picture never ends the reading.
    Bytes pixels(1000, 0);
    const std::optional<std::uint32_t> run_count = read_run_count(source);
    ASSERT_EQ(run_count, c.run_count);
    EXPECT_EQ(expand_raster_records(source, *run_count, pixels).taken, c.taken);
    EXPECT_EQ(source.reads, c.reads);
    // Each record writes a single byte of 3, so the bytes written equal the records taken.
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 3), static_cast<long>(c.taken));
  }
}

// Once the buffer is full nothing more is read, however many records the count announces.
TEST(RasterExpander, StopsReadingWhenThePictureIsFull) {
  const Bytes file =
      raster_file(0xFFFFFFFF, std::vector<std::pair<std::uint8_t, std::int32_t>>(1000, {3, 1}));
  RecordingSource source(file);
  Bytes pixels(150, 0);
  ASSERT_EQ(read_run_count(source), 0xFFFFFFFFu);
  const RasterExpansion expansion = expand_raster_records(source, 0xFFFFFFFF, pixels);
  // The first block gives 100 bytes and the second the remaining 50. The other 50 records of that
  // block are not counted as taken.
  EXPECT_EQ(expansion.taken, 150u);
  EXPECT_TRUE(expansion.full);
  EXPECT_EQ(source.reads.size(), 3u) << "the count and two blocks";
}

TEST(RasterExpander, AShortReadEndsTheRecordsEvenBeforeTheEndOfTheFile) {
  const Bytes file = raster_file(3, {{1, 1}, {2, 1}, {3, 1}});
  // The count asks for 4 bytes and is not affected by the cap of 7. The block read then returns 7
  // bytes: the record for 1 is used, the two bytes after it are dropped, and the rest of the file
  // is not asked for.
  RecordingSource source(file, 7);  // one whole record and two bytes of the next
  Bytes pixels(3, 0);
  ASSERT_EQ(read_run_count(source), 3u);
  EXPECT_EQ(expand_raster_records(source, 3, pixels).taken, 1u);
  EXPECT_EQ(pixels, (Bytes{1, 0, 0}));
}

}  // namespace
}  // namespace effect::store
