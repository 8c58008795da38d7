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
  for (std::size_t k = 0; k < records; ++k) {
    file.push_back(value);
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
  void store(const std::optional<Bytes>& raster, const std::optional<Bytes>& size) {
    if (raster) write_file(dir.file("Rastr.rrr"), *raster);
    if (size) write_file(dir.file("Size.sss"), *size);
  }

  TempDirScope dir;
};

// 20 × 5 has a stride of 60, so the 100 runs of 3 bytes fill its 300 bytes exactly.
TEST_F(PairReaderTest, ReadsTheSizeFieldsTheCountAndBlocksOf500) {
  store(raster_bytes(100, 100, 0x5A, 3), size_bytes(20, 5));
  ASSERT_EQ(read_file(dir.file("Rastr.rrr"))->size(), 504u);

  platform::start_trace();
  std::optional<PairReader> reader = open(20, 5);
  ASSERT_TRUE(reader.has_value());
  EXPECT_EQ(reader->run_count(), 100u);
  EXPECT_EQ(platform::live_handles().files, 2);
  Bitmap24 pixels(20, 5);
  EXPECT_TRUE(reader->decode(pixels));
  reader->close();
  const raster_test::Trace trace = platform::stop_trace();

  Bitmap24 expected(20, 5);
  std::fill(expected.data(), expected.data() + expected.size_bytes(), 0x5A);
  EXPECT_EQ(pixels, expected);

  const std::vector<std::int64_t> opened = raster_test::files_opened(trace, platform::of_read);
  ASSERT_EQ(opened.size(), 2u);  // raster file, then size file
  using Transfers = std::vector<std::pair<std::int64_t, std::int64_t>>;
  EXPECT_EQ(raster_test::transfers(trace, "ReadFile", opened[0]), (Transfers{{4, 4}, {500, 500}}));
  EXPECT_EQ(raster_test::transfers(trace, "ReadFile", opened[1]), (Transfers{{2, 2}, {2, 2}}));
  EXPECT_EQ(raster_test::closed_handles(trace), opened);
  EXPECT_EQ(raster_test::files_opened(trace, platform::of_exist).size(), 2u);
  EXPECT_EQ(platform::live_handles(), no_handles);
}

// The writer stores a count of zero only for a form without pixels; for one with pixels it would be
// a black picture the writer never made.
TEST_F(PairReaderTest, ACountOfZeroIsAPictureOnlyOfAFormWithoutPixels) {
  store(raster_bytes(0, 0, 0, 0), size_bytes(3, 2));
  std::optional<PairReader> reader = open(3, 2);
  ASSERT_TRUE(reader.has_value());
  Bitmap24 pixels(3, 2);
  EXPECT_FALSE(reader->decode(pixels));
  EXPECT_EQ(pixels, Bitmap24(3, 2));

  store(raster_bytes(0, 0, 0, 0), size_bytes(0, 2));
  reader = open(0, 2);
  ASSERT_TRUE(reader.has_value());
  Bitmap24 none(0, 2);
  EXPECT_TRUE(reader->decode(none));
}

TEST_F(PairReaderTest, DamagedRecordsAreNoPictureAndStayInBounds) {
  // Counts far past the end: the buffer is filled and nothing beyond it.
  store(raster_bytes(3, 3, 0x11, 0x7FFFFFFF), size_bytes(2, 2));
  std::optional<PairReader> reader = open(2, 2);
  ASSERT_TRUE(reader.has_value());
  Bitmap24 pixels(2, 2);
  EXPECT_FALSE(reader->decode(pixels));
  Bitmap24 expected(2, 2);
  std::fill(expected.data(), expected.data() + expected.size_bytes(), 0x11);
  EXPECT_EQ(pixels, expected);

  // More runs announced than the picture has bytes: refused before a record is read.
  store(raster_bytes(0xFFFFFFFF, 3, 0x11, 1), size_bytes(2, 2));
  reader = open(2, 2);
  ASSERT_TRUE(reader.has_value());
  Bitmap24 untouched(2, 2);
  platform::start_trace();
  EXPECT_FALSE(reader->decode(untouched));
  EXPECT_TRUE(raster_test::calls_named(platform::stop_trace(), "ReadFile").empty());
  EXPECT_EQ(untouched, Bitmap24(2, 2));
}

// A file size limit once left a whole size file and a raster cut at 32 KB, which every later
// showing drew as a mostly black picture. Only the records that fill the picture exactly count.
TEST_F(PairReaderTest, ARasterThatDoesNotFillThePictureExactlyIsNoPicture) {
  constexpr std::int32_t W = 20, H = 5;  // stride 60: 300 bytes
  struct Case {
    std::string what;
    Bytes raster;
    bool picture;
  };
  Bytes cut = raster_bytes(300, 300, 0x42, 1);
  cut.resize(cut.size() - 7);
  Bytes longer = raster_bytes(2, 2, 0x42, 150);
  longer.insert(longer.end(), {0x43, 5, 0, 0, 0});  // a record beyond N is not the picture's
  const Case cases[] = {
      {"the runs the writer stores", raster_bytes(300, 300, 0x42, 1), true},
      {"records beyond N", longer, true},
      {"cut in the middle of the records", cut, false},
      {"runs short of the picture", raster_bytes(299, 299, 0x42, 1), false},
      {"runs past the picture", raster_bytes(301, 301, 0x42, 1), false},
      {"fewer records than announced", raster_bytes(3, 2, 0x42, 150), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    store(c.raster, size_bytes(W, H));
    std::optional<PairReader> reader = open(W, H);
    ASSERT_TRUE(reader.has_value());
    Bitmap24 pixels(W, H);
    EXPECT_EQ(reader->decode(pixels), c.picture);
  }
}

// A 20 GB sparse raster with a count of 1 was read to its end at every showing.
TEST_F(PairReaderTest, ReadsNoFurtherThanThePictureNeeds) {
  Bytes raster = raster_bytes(1, 1, 0x42, 60 * 5);
  write_file(dir.file("Rastr.rrr"), raster);
  std::filesystem::resize_file(dir.file("Rastr.rrr"), std::uintmax_t{64} << 20);  // sparse
  store(std::nullopt, size_bytes(20, 5));
  std::optional<PairReader> reader = open(20, 5);
  ASSERT_TRUE(reader.has_value());
  Bitmap24 pixels(20, 5);
  platform::start_trace();
  EXPECT_TRUE(reader->decode(pixels));
  EXPECT_EQ(raster_test::calls_named(platform::stop_trace(), "ReadFile").size(), 1u);
}

TEST_F(PairReaderTest, FindsNoStoredPairAndLeavesTheFilesAsTheyWere) {
  const Bytes good_raster = raster_bytes(1, 1, 0, 640 * 3 * 480);
  struct Case {
    std::string what;
    std::optional<Bytes> raster, size;
    std::int32_t width, height;
  };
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
    std::filesystem::remove(dir.file("Rastr.rrr"));
    std::filesystem::remove(dir.file("Size.sss"));
    store(c.raster, c.size);
    platform::start_trace();
    EXPECT_FALSE(open(c.width, c.height).has_value());
    const raster_test::Trace trace = platform::stop_trace();
    EXPECT_EQ(platform::live_handles(), no_handles);
    EXPECT_EQ(read_file(dir.file("Rastr.rrr")), c.raster);
    EXPECT_EQ(read_file(dir.file("Size.sss")), c.size);
    // Whatever was opened for reading was closed, the raster file first.
    EXPECT_EQ(raster_test::closed_handles(trace),
              raster_test::files_opened(trace, platform::of_read));
  }
}

TEST_F(PairReaderTest, AMissingRasterFileIsFoundBeforeTheSizeFileIsTouched) {
  store(std::nullopt, size_bytes(8, 8));
  platform::start_trace();
  EXPECT_FALSE(open(8, 8).has_value());
  const raster_test::Trace trace = platform::stop_trace();
  EXPECT_EQ(raster_test::calls_named(trace, "OpenFile").size(), 1u);
  EXPECT_TRUE(raster_test::calls_named(trace, "ReadFile").empty());
}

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
  const std::string raster = inside.filename().string() + "-Rastr.rrr";
  const std::string size = inside.filename().string() + "-Size.sss";
  write_file((up / raster).string(), raster_bytes(1, 1, 0, 3 * 4 * 2));
  write_file((up / size).string(), size_bytes(4, 2));
  store(raster_bytes(1, 1, 0, 3 * 4 * 2), size_bytes(4, 2));
  for (const std::string up_one : {"..\\", "../"}) {
    EXPECT_FALSE(
        PairReader::open(inner.temp_dir(), up_one + raster, up_one + size, 4, 2).has_value());
  }
  EXPECT_TRUE(open(4, 2).has_value()) << "the same pair in the store is found";
  std::filesystem::remove(up / raster);
  std::filesystem::remove(up / size);
}

TEST_F(PairReaderTest, ADestroyedReaderClosesBothFiles) {
  store(raster_bytes(0, 0, 0, 0), size_bytes(3, 2));
  {
    std::optional<PairReader> reader = open(3, 2);
    ASSERT_TRUE(reader.has_value());
    PairReader moved = std::move(*reader);
    reader.reset();
    EXPECT_EQ(platform::live_handles().files, 2);
  }
  EXPECT_EQ(platform::live_handles(), no_handles);
}

}  // namespace
}  // namespace effect::store
