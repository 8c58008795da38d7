/*
 * Checks how a PairReader matches a raster file with its size file and decodes the stored runs
 * into a Bitmap24, using real files in a temporary directory and traced platform calls. The
 * helpers build the file bytes, the fixture stores them and opens a reader, and the tests compare
 * pixels, read sizes and handle counts. open() reads the run count and the size fields and keeps
 * both files open; decode() reads the records; close() or destruction releases the files. A trace
 * holds only the calls between start_trace() and stop_trace(), so its starting point decides which
 * reads a test counts.
 */
#include "effect/store/pair_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effect/store/raster_encoder.h"
#include "effect/store/size_file.h"
#include "platform/layer.h"
#include "platform/machine/little_endian.h"
#include "tests/support/file_contents.h"
#include "tests/support/temp_dir_scope.h"
#include "tests/support/trace_calls.h"

namespace effect::store {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test_support::read_file;
using test_support::TempDirScope;
using test_support::write_file;

// Compared with the whole of live_handles(), so a leak in any counted field fails the test, not
// just one in files.
constexpr platform::LiveHandles no_handles{};

Bytes size_bytes(std::int32_t width, std::int32_t height) {
  const auto bytes = size_file_bytes(width, height);
  return Bytes(bytes.begin(), bytes.end());
}

// A count, then `records` records of (value, count).
Bytes raster_bytes(std::uint32_t run_count, std::size_t records, std::uint8_t value,
                   std::int32_t count) {
  Bytes file;
  const auto n = platform::machine::le32_bytes(run_count);
  file.insert(file.end(), n.begin(), n.end());
  // The loop follows records and not run_count, so a test can write a header that promises more or
  // fewer runs than the file holds.
  for (std::size_t k = 0; k < records; ++k) {
    file.push_back(value);
    // The cast keeps the bit pattern, so a negative count can be stored too: -1 becomes FF FF FF
    // FF.
    const auto c = platform::machine::le32_bytes(static_cast<std::uint32_t>(count));
    file.insert(file.end(), c.begin(), c.end());
  }
  return file;
}

class PairReaderTest : public ::testing::Test {
 protected:
  std::optional<PairReader> open(std::int32_t width, std::int32_t height) {
    return PairReader::open(dir.temp_dir(), "Rastr.rrr", "Size.sss", width, height);
  }
  // An absent value writes nothing and removes nothing: a file already in the directory stays,
  // which some tests rely on and others must clear first.
  void store(const std::optional<Bytes>& raster, const std::optional<Bytes>& size) {
    if (raster) write_file(dir.file("Rastr.rrr"), *raster);
    if (size) write_file(dir.file("Size.sss"), *size);
  }

  TempDirScope dir;
};

// 20 × 5 has a stride of 60, so the 100 runs of 3 bytes fill its 300 bytes exactly.
TEST_F(PairReaderTest, ReadsTheSizeFieldsTheCountAndBlocksOf500) {
  store(raster_bytes(100, 100, 0x5A, 3), size_bytes(20, 5));
  // 4 bytes of count and 100 records of 5 bytes make 504, so the records fill one block of 500
  // exactly.
  ASSERT_EQ(read_file(dir.file("Rastr.rrr"))->size(), 504u);

  // Started before open() and stopped after close(), so that the trace holds every open, read and
  // close of the reader's life.
  platform::start_trace();
  std::optional<PairReader> reader = open(20, 5);
  ASSERT_TRUE(reader.has_value());
  EXPECT_EQ(reader->run_count(), 100u);
  EXPECT_EQ(platform::live_handles().files, 2);
  Bitmap24 pixels(20, 5);
  reader->decode(pixels);
  reader->close();
  const raster_test::Trace trace = platform::stop_trace();

  Bitmap24 expected(20, 5);
  std::fill(expected.data(), expected.data() + expected.size_bytes(), 0x5A);
  EXPECT_EQ(pixels, expected);

  const std::vector<std::int64_t> opened = raster_test::files_opened(trace, platform::of_read);
  ASSERT_EQ(opened.size(), 2u);  // raster file, then size file
  using Transfers = std::vector<std::pair<std::int64_t, std::int64_t>>;
  // The count is read by itself, then the records as one block. The 100 runs are complete after
  // it, so no further read follows.
  EXPECT_EQ(raster_test::transfers(trace, "ReadFile", opened[0]), (Transfers{{4, 4}, {500, 500}}));
  EXPECT_EQ(raster_test::transfers(trace, "ReadFile", opened[1]), (Transfers{{2, 2}, {2, 2}}));
  EXPECT_EQ(raster_test::closed_handles(trace), opened);
  // Apart from the two opens for reading, each file has one open that only tests for its
  // existence.
  EXPECT_EQ(raster_test::files_opened(trace, platform::of_exist).size(), 2u);
  EXPECT_EQ(platform::live_handles(), no_handles);
}

// The records are read as they stand, whatever picture they give: the reading's edge cases
// through real files, each with the buffer it leaves (a 2 × 2 form: stride 8, 16 bytes).
TEST_F(PairReaderTest, ReadsTheRecordsAsTheyStand) {
  constexpr std::int32_t W = 2, H = 2;
  struct Case {
    std::string what;
    Bytes raster;
    Bytes pixels;  // the 16 bytes of the buffer afterwards
  };
  const Bytes black(16, 0);
  // The header promises two runs, but the second record stops after 3 of its 5 bytes.
  Bytes cut_record = raster_bytes(2, 1, 0x11, 3);
  cut_record.insert(cut_record.end(), {0x22, 5, 0});
  // Here the second record is whole but lies beyond the count of 1, so its five bytes of 0x22 must
  // not appear.
  Bytes beyond_n = raster_bytes(1, 1, 0x11, 3);
  beyond_n.insert(beyond_n.end(), {0x22, 5, 0, 0, 0});
  // Three runs with counts 0, -1 and 2. The first two must not move the write position, so 0x33
  // lands in bytes 0 and 1.
  Bytes zero_and_negative = raster_bytes(3, 1, 0x11, 0);
  zero_and_negative.insert(zero_and_negative.end(),
                           {0x22, 0xFF, 0xFF, 0xFF, 0xFF, 0x33, 2, 0, 0, 0});
  // The expected buffer: the first bytes hold the value and the rest are black. Runs go straight
  // through row padding, so 6 bytes of 0x11 cover the first row's pixels but not its 2 padding
  // bytes.
  auto filled = [](std::size_t bytes, std::uint8_t value) {
    Bytes b(16, 0);
    std::fill(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(bytes), value);
    return b;
  };
  const Case cases[] = {
      {"N = 0 and nothing more: black", raster_bytes(0, 0, 0, 0), black},
      {"fewer records than N: the missing runs are empty", raster_bytes(5, 2, 0x11, 3),
       filled(6, 0x11)},
      {"runs short of stride x H: the rest is black", raster_bytes(2, 2, 0x11, 3), filled(6, 0x11)},
      {"counts past the end stop at the end", raster_bytes(3, 3, 0x11, 0x7FFFFFFF),
       filled(16, 0x11)},
      {"more records than N: the extra ones are ignored", beyond_n, filled(3, 0x11)},
      {"zero and negative counts write nothing", zero_and_negative,
       Bytes{0x33, 0x33, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"a partial record is never taken", cut_record, filled(3, 0x11)},
      {"a count far past what the file holds", raster_bytes(0xFFFFFFFF, 3, 0x11, 1),
       filled(3, 0x11)},
      {"the runs the writer stores", raster_bytes(16, 16, 0x42, 1), filled(16, 0x42)},
  };
  // The same into a buffer that holds an earlier picture, as kept memory does: every byte no run
  // reaches comes out black all the same.
  for (const std::uint8_t earlier : {std::uint8_t{0}, std::uint8_t{0xEE}}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what + (earlier != 0 ? ", over an earlier picture" : ""));
      store(c.raster, size_bytes(W, H));
      std::optional<PairReader> reader = open(W, H);
      ASSERT_TRUE(reader.has_value());
      Bitmap24 pixels(W, H);
      // With 0xEE underneath, a decode that wrote only the runs would leave old bytes behind them
      // and fail; over zeros alone that would go unnoticed.
      std::fill(pixels.data(), pixels.data() + pixels.size_bytes(), earlier);
      reader->decode(pixels);
      EXPECT_EQ(Bytes(pixels.data(), pixels.data() + pixels.size_bytes()), c.pixels);
    }
  }
}

// A huge count is bounded by the file: blocks are read until one comes back short.
TEST_F(PairReaderTest, AHugeCountReadsOnlyUntilABlockComesBackShort) {
  // 103 records take 515 bytes, which is one full block of 500 and a short one of 15. The form's
  // 600 bytes are not filled by 103 runs of one byte, so only the end of the file can stop the
  // reading.
  store(raster_bytes(0xFFFFFFFF, 103, 0x11, 1), size_bytes(100, 2));
  std::optional<PairReader> reader = open(100, 2);
  ASSERT_TRUE(reader.has_value());
  Bitmap24 pixels(100, 2);
  // Started after open(), which has already read the count, so only the block reads are counted.
  platform::start_trace();
  reader->decode(pixels);
  const raster_test::Trace trace = platform::stop_trace();
  EXPECT_EQ(raster_test::calls_named(trace, "ReadFile").size(), 2u) << "500 bytes, then 15";
  EXPECT_EQ(std::count(pixels.data(), pixels.data() + pixels.size_bytes(), 0x11), 103);
}

// A name with a directory part below the store is used as given.
TEST_F(PairReaderTest, FindsAPairInADirectoryInsideTheStore) {
  std::filesystem::create_directory(dir.file("sub"));
  // The files are written with a forward slash while the reader is given backslashes; both must
  // lead to the same place.
  write_file(dir.file("sub/Rastr.rrr"), raster_bytes(1, 1, 0x42, 6 * 2));
  write_file(dir.file("sub/Size.sss"), size_bytes(2, 2));
  std::optional<PairReader> reader =
      PairReader::open(dir.temp_dir(), "sub\\Rastr.rrr", "sub\\Size.sss", 2, 2);
  ASSERT_TRUE(reader.has_value());
  Bitmap24 pixels(2, 2);
  reader->decode(pixels);
  // The run of 12 bytes ends at index 11, inside the second row, which starts at 8 because the
  // stride is 8. Index 12 is the first byte left black.
  EXPECT_EQ(pixels.data()[11], 0x42);
  EXPECT_EQ(pixels.data()[12], 0);
}

// A 20 GB sparse raster with a count of 1 was read to its end at every showing.
TEST_F(PairReaderTest, ReadsNoFurtherThanThePictureNeeds) {
  // The single run covers all 300 bytes of the 20 × 5 form, so the first block already holds
  // everything the picture needs.
  Bytes raster = raster_bytes(1, 1, 0x42, 60 * 5);
  write_file(dir.file("Rastr.rrr"), raster);
  std::filesystem::resize_file(dir.file("Rastr.rrr"), std::uintmax_t{64} << 20);  // sparse
  // Only the size file is written here; the enlarged raster file must stay as it is.
  store(std::nullopt, size_bytes(20, 5));
  std::optional<PairReader> reader = open(20, 5);
  ASSERT_TRUE(reader.has_value());
  Bitmap24 pixels(20, 5);
  platform::start_trace();
  reader->decode(pixels);
  EXPECT_EQ(raster_test::calls_named(platform::stop_trace(), "ReadFile").size(), 1u);
}

TEST_F(PairReaderTest, FindsNoStoredPairAndLeavesTheFilesAsTheyWere) {
  // One run that fills the whole 640 × 480 form at a stride of 1920 bytes, so cases using it fail
  // because of the size file or the form asked for.
  const Bytes good_raster = raster_bytes(1, 1, 0, 640 * 3 * 480);
  struct Case {
    std::string what;
    std::optional<Bytes> raster, size;
    std::int32_t width, height;
  };
  // 640 is 0x0280 and 480 is 0x01E0, stored low byte first, so the size file of 3 bytes lacks just
  // the high byte of the height.
  const Case cases[] = {
      {"size file missing", good_raster, std::nullopt, 640, 480},
      {"raster file missing", std::nullopt, size_bytes(640, 480), 640, 480},
      {"both missing", std::nullopt, std::nullopt, 640, 480},
      {"form one row higher", good_raster, size_bytes(640, 480), 640, 481},
      {"form one column wider", good_raster, size_bytes(640, 480), 641, 480},
      {"size file of 3 bytes", good_raster, Bytes{0x80, 0x02, 0xE0}, 640, 480},
      {"size file of 1 byte", good_raster, Bytes{0x80}, 640, 480},
      {"empty size file", good_raster, Bytes{}, 640, 480},
      {"raster file shorter than its count", Bytes{1, 0, 0}, size_bytes(640, 480), 640, 480},
      {"empty raster file", Bytes{}, size_bytes(640, 480), 640, 480},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // store() skips absent files, so without these removals a "missing" case would find the
    // previous case's files.
    std::filesystem::remove(dir.file("Rastr.rrr"));
    std::filesystem::remove(dir.file("Size.sss"));
    store(c.raster, c.size);
    platform::start_trace();
    EXPECT_FALSE(open(c.width, c.height).has_value());
    const raster_test::Trace trace = platform::stop_trace();
    EXPECT_EQ(platform::live_handles(), no_handles);
    // An absent value here means the file must still be missing: a failed open may neither create
    // nor change one.
    EXPECT_EQ(read_file(dir.file("Rastr.rrr")), c.raster);
    EXPECT_EQ(read_file(dir.file("Size.sss")), c.size);
    // Whatever was opened for reading was closed, the raster file first.
    EXPECT_EQ(raster_test::closed_handles(trace),
              raster_test::files_opened(trace, platform::of_read));
  }
}

// The single OpenFile call is for the raster file; its failure ends the search even though a good
// size file is there.
TEST_F(PairReaderTest, AMissingRasterFileIsFoundBeforeTheSizeFileIsTouched) {
  store(std::nullopt, size_bytes(8, 8));
  platform::start_trace();
  EXPECT_FALSE(open(8, 8).has_value());
  const raster_test::Trace trace = platform::stop_trace();
  EXPECT_EQ(raster_test::calls_named(trace, "OpenFile").size(), 1u);
  EXPECT_TRUE(raster_test::calls_named(trace, "ReadFile").empty());
}

// Both files exist, so the refusal comes from the arguments alone. A name of 130 characters is too
// long whatever the directory adds, and the trace shows that no open was even tried.
TEST_F(PairReaderTest, LooksNowhereWithoutATempDirOrWithAPathTooLong) {
  store(raster_bytes(0, 0, 0, 0), size_bytes(3, 2));
  platform::start_trace();
  EXPECT_FALSE(PairReader::open("", "Rastr.rrr", "Size.sss", 3, 2).has_value());
  EXPECT_FALSE(
      PairReader::open(dir.temp_dir(), std::string(130, 'r'), "Size.sss", 3, 2).has_value());
  EXPECT_TRUE(raster_test::calls_named(platform::stop_trace(), "OpenFile").empty());
}

// A whole pair one directory up is not the store's: a name that leads there finds nothing.
TEST_F(PairReaderTest, FindsNothingThroughANameThatLeavesTheDirectory) {
  TempDirScope inner;
  const std::filesystem::path inside(inner.path());
  const std::filesystem::path up = inside.parent_path();
  // The parent directory may be shared with others, so the inner directory's own name is put in
  // front to keep these files distinct.
  const std::string raster = inside.filename().string() + "-Rastr.rrr";
  const std::string size = inside.filename().string() + "-Size.sss";
  write_file((up / raster).string(), raster_bytes(1, 1, 0, 3 * 4 * 2));
  write_file((up / size).string(), size_bytes(4, 2));
  // A control with the same bytes under plain names: if it opens, the refusals below are due to
  // the path and not to the contents.
  store(raster_bytes(1, 1, 0, 3 * 4 * 2), size_bytes(4, 2));
  for (const std::string up_one : {"..\\", "../"}) {
    EXPECT_FALSE(
        PairReader::open(inner.temp_dir(), up_one + raster, up_one + size, 4, 2).has_value());
  }
  EXPECT_TRUE(open(4, 2).has_value()) << "the same pair in the store is found";
  // These two lie outside the inner directory, so the test removes them itself.
  std::filesystem::remove(up / raster);
  std::filesystem::remove(up / size);
}

TEST_F(PairReaderTest, ADestroyedReaderClosesBothFiles) {
  store(raster_bytes(0, 0, 0, 0), size_bytes(3, 2));
  {
    std::optional<PairReader> reader = open(3, 2);
    ASSERT_TRUE(reader.has_value());
    // Ownership of both files passes to moved. Destroying the emptied reader must not close them,
    // hence the 2 files still open after reset(); they close when moved leaves the block.
    PairReader moved = std::move(*reader);
    reader.reset();
    EXPECT_EQ(platform::live_handles().files, 2);
  }
  EXPECT_EQ(platform::live_handles(), no_handles);
}

}  // namespace
}  // namespace effect::store
