#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "component/TTwirlix.h"
#include "effect/store/pair_reader.h"
#include "effect/store/raster_encoder.h"
#include "effect/store/size_file.h"
#include "host/objects/TForm.h"
#include "platform/display.h"
#include "platform/layer.h"
#include "tests/support/file_contents.h"
#include "tests/support/temp_dir_scope.h"
#include "tests/support/trace_calls.h"

namespace {

using effect::Bitmap24;
using Bytes = std::vector<std::uint8_t>;
using test_support::read_file;
using test_support::TempDirScope;
using test_support::write_file;

constexpr platform::LiveHandles no_handles{};
constexpr unsigned create_style = platform::of_create | platform::of_write;

// The permission bits of a file, or 0 when there is none.
unsigned file_mode(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

// A desktop in which every pixel tells its own position, with unequal channels.
Bitmap24 marked_desktop(int width, int height) {
  Bitmap24 desktop(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      desktop.set_pixel(x, y,
                        {static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(y * 5 + 1),
                         static_cast<std::uint8_t>(x + 3 * y + 2)});
  return desktop;
}

// What Write_Rastr should store of a form at (left, top): the screen where it lies on the screen,
// zero beyond the screen's edge, and zero in the bottom row, which the scan-line window leaves out.
Bitmap24 expected_capture(const Bitmap24& screen, int left, int top, int width, int height) {
  Bitmap24 expected(width, height);
  platform::copy_clipped(expected, 0, 0, width, height - 1, screen, left, top);
  return expected;
}

Bytes file_bytes(std::span<const std::uint8_t> bytes) {
  return Bytes(bytes.begin(), bytes.end());
}

class WriteRastrTest : public ::testing::Test {
 protected:
  WriteRastrTest()
      : display(platform::make_headless_display(marked_desktop(160, 120))),
        form(std::make_unique<host::TForm>(nullptr)) {}

  TTwirlix& make_twirlix(int left, int top, int width, int height) {
    form->SetBounds(left, top, width, height);
    return host::make_owned<TTwirlix>(*form);
  }
  std::optional<Bytes> raster_file() const { return read_file(dir.file("Rastr.rrr")); }
  std::optional<Bytes> size_file() const { return read_file(dir.file("Size.sss")); }

  TempDirScope dir;  // before any TTwirlix: its TempDir is taken at construction
  platform::DisplayScope display;
  std::unique_ptr<host::TForm> form;
};

TEST_F(WriteRastrTest, StoresWhatTheScreenShowsInTheFormsRectangle) {
  struct Case {
    int left, top, width, height;
  };
  const Case cases[] = {
      {13, 9, 37, 21},    // odd width: padding bytes in the stream
      {-5, 110, 20, 16},  // partly beyond the screen's left and bottom edges
      {0, 0, 1, 1},       // one row: the scan-line window moves nothing
  };
  const Bitmap24 screen = platform::current_display().snapshot();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " at " +
                 std::to_string(c.left) + ", " + std::to_string(c.top));
    TTwirlix& twirlix = make_twirlix(c.left, c.top, c.width, c.height);
    twirlix.Write_Rastr();
    EXPECT_TRUE(twirlix.effect_done());

    const Bitmap24 expected = expected_capture(screen, c.left, c.top, c.width, c.height);
    EXPECT_EQ(size_file(), file_bytes(effect::store::size_file_bytes(c.width, c.height)));
    EXPECT_EQ(raster_file(),
              effect::store::encode_raster_file({expected.data(), expected.size_bytes()}));

    std::optional<effect::store::PairReader> reader = effect::store::PairReader::open(
        twirlix.temp_dir(), twirlix.FileNamerastr(), twirlix.FileNamesize(), c.width, c.height);
    ASSERT_TRUE(reader.has_value());
    Bitmap24 decoded(c.width, c.height);
    reader->decode(decoded);
    EXPECT_EQ(decoded, expected);
  }
}

TEST_F(WriteRastrTest, StoresAShownFormAsItsPicture) {
  const int width = 24, height = 10;
  Bitmap24 picture(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      picture.set_pixel(x, y,
                        {static_cast<std::uint8_t>(x < 4 || y < 2 ? 0xFF : 0x10), 0x20,
                         static_cast<std::uint8_t>(y * 9)});
  TTwirlix& twirlix = make_twirlix(30, 40, width, height);
  form->SetPicture(picture);
  form->Show();
  twirlix.Write_Rastr();

  Bitmap24 expected = picture;
  std::fill(expected.row(height - 1), expected.row(height - 1) + expected.stride(), 0);
  std::optional<effect::store::PairReader> reader =
      effect::store::PairReader::open(twirlix.temp_dir(), "Rastr.rrr", "Size.sss", width, height);
  ASSERT_TRUE(reader.has_value());
  Bitmap24 decoded(width, height);
  reader->decode(decoded);
  EXPECT_EQ(decoded, expected);
}

TEST_F(WriteRastrTest, MakesOneWritePerFieldAndReleasesEverythingInOrder) {
  TTwirlix& twirlix = make_twirlix(13, 9, 37, 21);
  platform::start_trace();
  twirlix.Write_Rastr();
  const raster_test::Trace trace = platform::stop_trace();
  EXPECT_EQ(platform::live_handles(), no_handles);

  const std::vector<std::int64_t> created = raster_test::files_opened(trace, create_style);
  ASSERT_EQ(created.size(), 2u);  // raster file, then size file
  using Transfers = std::vector<std::pair<std::int64_t, std::int64_t>>;
  EXPECT_EQ(raster_test::transfers(trace, "WriteFile", created[1]), (Transfers{{2, 2}, {2, 2}}));

  const Transfers raster_writes = raster_test::transfers(trace, "WriteFile", created[0]);
  const std::optional<Bytes> raster = raster_file();
  ASSERT_TRUE(raster.has_value());
  const std::size_t runs = (raster->size() - 4) / 5;
  ASSERT_GT(runs, 1u);
  ASSERT_EQ(raster_writes.size(), 1 + 2 * runs);
  EXPECT_EQ(raster_writes[0], (std::pair<std::int64_t, std::int64_t>{4, 4}));
  for (std::size_t k = 0; k < runs; ++k) {
    EXPECT_EQ(raster_writes[1 + 2 * k].first, 1);
    EXPECT_EQ(raster_writes[2 + 2 * k].first, 4);
  }
  EXPECT_EQ(raster_test::closed_handles(trace), created);

  // The rows are read from the capture section once the spare one has taken its place, and every
  // object is really freed: each of these calls succeeds.
  const raster_test::Trace rows = raster_test::calls_named(trace, "GetDIBits");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].result, 20);
  for (const char* call : {"ReleaseDC", "DeleteDC", "DeleteObject"}) {
    for (const platform::TraceEntry& entry : raster_test::calls_named(trace, call)) {
      EXPECT_NE(entry.result, 0) << call;
    }
  }
  EXPECT_EQ(raster_test::calls_named(trace, "DeleteObject").size(), 2u);
}

TEST_F(WriteRastrTest, WritesFilesForTheOwnerOnly) {
  make_twirlix(13, 9, 37, 21).Write_Rastr();
  EXPECT_EQ(file_mode(dir.file("Rastr.rrr")), 0600u);
  EXPECT_EQ(file_mode(dir.file("Size.sss")), 0600u);
}

// Once EffectDone is set the stored pair is left alone: the second call opens nothing.
TEST_F(WriteRastrTest, WritesNothingOnceEffectDoneIsSet) {
  TTwirlix& twirlix = make_twirlix(13, 9, 37, 21);
  twirlix.Write_Rastr();
  ASSERT_TRUE(twirlix.effect_done());
  const Bytes marker{0xDE, 0xAD};
  write_file(dir.file("Rastr.rrr"), marker);
  write_file(dir.file("Size.sss"), marker);

  platform::start_trace();
  twirlix.Write_Rastr();
  EXPECT_TRUE(platform::stop_trace().empty());
  EXPECT_TRUE(twirlix.effect_done());
  EXPECT_EQ(raster_file(), marker);
  EXPECT_EQ(size_file(), marker);
}

TEST_F(WriteRastrTest, AFormWithNoWidthStoresACountOfZeroThatReadsBack) {
  TTwirlix& twirlix = make_twirlix(13, 9, 0, 21);
  twirlix.Write_Rastr();
  EXPECT_TRUE(twirlix.effect_done());
  EXPECT_EQ(platform::live_handles(), no_handles);
  EXPECT_EQ(raster_file(), (Bytes{0, 0, 0, 0}));
  EXPECT_EQ(size_file(), (Bytes{0, 0, 21, 0}));
  std::optional<effect::store::PairReader> reader =
      effect::store::PairReader::open(twirlix.temp_dir(), "Rastr.rrr", "Size.sss", 0, 21);
  ASSERT_TRUE(reader.has_value());
  EXPECT_EQ(reader->run_count(), 0u);
}

TEST_F(WriteRastrTest, FilesThatCannotBeCreatedAreNotWrittenYetTheFlagIsSet) {
  TTwirlix& twirlix = make_twirlix(13, 9, 37, 21);
  twirlix.SetFileNamerastr("missing\\Rastr.rrr");
  twirlix.SetFileNamesize("missing\\Size.sss");
  platform::start_trace();
  twirlix.Write_Rastr();
  const raster_test::Trace trace = platform::stop_trace();
  EXPECT_TRUE(twirlix.effect_done());
  EXPECT_EQ(platform::live_handles(), no_handles);
  EXPECT_TRUE(raster_test::calls_named(trace, "WriteFile").empty());
  EXPECT_TRUE(raster_test::calls_named(trace, "CloseHandle").empty());
  EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));
}

// '..\victim.txt' in a form file once replaced a file beside the store. A name that reaches out of
// the directory stores nothing and finds nothing, and the file it names is left as it was.
TEST_F(WriteRastrTest, ANameThatLeavesTheStoreWritesAndReadsNothingThere) {
  const std::filesystem::path beside =
      std::filesystem::path(dir.path()).parent_path() /
      (std::filesystem::path(dir.path()).filename().string() + "-victim.txt");
  const Bytes precious{'k', 'e', 'e', 'p'};
  write_file(beside.string(), precious);
  const std::string escape = "..\\" + beside.filename().string();
  for (const bool as_raster : {true, false}) {
    SCOPED_TRACE(as_raster ? "FileNamerastr" : "FileNamesize");
    TTwirlix& twirlix = make_twirlix(13, 9, 37, 21);
    if (as_raster)
      twirlix.SetFileNamerastr(escape);
    else
      twirlix.SetFileNamesize(escape);
    EXPECT_EQ(as_raster ? twirlix.FileNamerastr() : twirlix.FileNamesize(), escape)
        << "the setter takes the name as it comes";
    twirlix.Write_Rastr();
    EXPECT_TRUE(twirlix.effect_done());
    EXPECT_EQ(read_file(beside.string()), precious);
    EXPECT_EQ(platform::live_handles(), no_handles);
    EXPECT_FALSE(effect::store::PairReader::open(twirlix.temp_dir(), twirlix.FileNamerastr(),
                                                 twirlix.FileNamesize(), 37, 21)
                     .has_value());
  }
  std::filesystem::remove(beside);
}

// A temporary path too long for the component's buffer leaves it without a directory: it stores
// nothing anywhere, not even in the current directory.
TEST(WriteRastrWithoutTempDir, StoresNothingAndSetsTheFlag) {
  TempDirScope dir;
  ::setenv("TMPDIR", ("/" + std::string(120, 't')).c_str(), 1);
  platform::DisplayScope display(platform::make_headless_display(40, 30));
  host::TForm form(nullptr);
  form.SetBounds(1, 1, 8, 8);
  TTwirlix& twirlix = host::make_owned<TTwirlix>(form);
  ASSERT_TRUE(twirlix.temp_dir().empty());

  platform::start_trace();
  twirlix.Write_Rastr();
  const raster_test::Trace trace = platform::stop_trace();
  EXPECT_TRUE(twirlix.effect_done());
  EXPECT_TRUE(raster_test::calls_named(trace, "OpenFile").empty());
  EXPECT_EQ(platform::live_handles(), no_handles);
}

}  // namespace

namespace {

// A screen that cannot be read, as a display whose connection is gone: every read leaves its
// target as it was, and the display says so.
class UnreadableDisplay : public platform::Display {
 public:
  UnreadableDisplay() : inner_(platform::make_headless_display(160, 120)) {}
  int width() const override { return inner_->width(); }
  int height() const override { return inner_->height(); }
  void read(int, int, platform::Surface&) const override {}
  void write(int x, int y, const platform::Surface& source) override {
    inner_->write(x, y, source);
  }
  bool reads_screen() const override { return false; }
  platform::HWND create_window(platform::Rect bounds) override {
    return inner_->create_window(bounds);
  }
  void destroy_window(platform::HWND window) override { inner_->destroy_window(window); }
  void show_window(platform::HWND window, bool visible) override {
    inner_->show_window(window, visible);
  }
  void move_window(platform::HWND window, platform::Rect bounds) override {
    inner_->move_window(window, bounds);
  }
  void set_window_content(platform::HWND window, const platform::Surface& content) override {
    inner_->set_window_content(window, content);
  }
  bool window_visible(platform::HWND window) const override {
    return inner_->window_visible(window);
  }
  platform::Rect window_bounds(platform::HWND window) const override {
    return inner_->window_bounds(window);
  }

 private:
  std::unique_ptr<platform::Display> inner_;
};

// The capture that did not happen once stored an all-black picture over the good pair.
TEST_F(WriteRastrTest, ACaptureThatFailsKeepsThePairThatWasThere) {
  make_twirlix(13, 9, 37, 21).Write_Rastr();  // a good pair of another size
  const std::optional<Bytes> raster_before = raster_file();
  const std::optional<Bytes> size_before = size_file();
  ASSERT_TRUE(raster_before.has_value());

  form = std::make_unique<host::TForm>(nullptr);
  const platform::DisplayScope unreadable(std::make_unique<UnreadableDisplay>());
  TTwirlix& twirlix = make_twirlix(5, 6, 40, 30);
  platform::start_trace();
  twirlix.Write_Rastr();
  const raster_test::Trace trace = platform::stop_trace();
  EXPECT_TRUE(twirlix.effect_done());
  EXPECT_EQ(platform::live_handles(), no_handles);
  // The calls are made as ever; only the pair is not changed.
  EXPECT_EQ(raster_test::files_opened(trace, create_style).size(), 2u);
  EXPECT_EQ(raster_file(), raster_before);
  EXPECT_EQ(size_file(), size_before);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Rastr.rrr", "Size.sss"})) << "nothing left beside";
}

// A name with a directory part below the store is used as given.
TEST_F(WriteRastrTest, ANameWithADirectoryInsideTheStoreIsUsedAsGiven) {
  std::filesystem::create_directory(dir.file("sub"));
  TTwirlix& twirlix = make_twirlix(13, 9, 37, 21);
  twirlix.SetFileNamerastr("sub\\Rastr.rrr");
  twirlix.SetFileNamesize("sub/Size.sss");
  twirlix.Write_Rastr();
  EXPECT_EQ(read_file(dir.file("sub/Size.sss")), (Bytes{37, 0, 21, 0}));
  std::optional<effect::store::PairReader> reader =
      effect::store::PairReader::open(twirlix.temp_dir(), "sub\\Rastr.rrr", "sub/Size.sss", 37, 21);
  ASSERT_TRUE(reader.has_value());
  Bitmap24 decoded(37, 21);
  reader->decode(decoded);
  EXPECT_EQ(decoded, expected_capture(marked_desktop(160, 120), 13, 9, 37, 21));
}

}  // namespace
