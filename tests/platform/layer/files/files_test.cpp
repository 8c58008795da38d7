// Files: OpenFile's modes, its path limit and separators, links and other users' files in a file's
// place, the mode of a written file, buffered writes that replace the file whole at CloseHandle,
// and reads.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "tests/platform/layer/test_support.h"
#include "tests/support/file_contents.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/test_names.h"

namespace platform::layer_test {
namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::ScratchDir;
using test_support::write_file;

// With both flags OpenFile takes a free name or a plain file of the user's own, and what it opens
// starts empty, whatever stood there.
constexpr UINT create_for_writing = of_create | of_write;
constexpr std::size_t past_the_buffer = 100000;  // more than the layer keeps before it writes

// For its life, files may grow to `bytes` and SIGXFSZ is ignored, so that a write past the limit
// fails as on a full disk instead of ending the test; both are put back as they were at its end.
class FileSizeLimit {
 public:
  // The old action and the old limit are saved before either is changed, as the destructor has
  // nothing else to go by. The signal is ignored before the limit drops, so no write can meet the
  // limit while SIGXFSZ would still end the process.
  explicit FileSizeLimit(rlim_t bytes) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &previous_);
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limit = saved_;
    // Only the soft limit moves. A process without privileges cannot raise a hard limit again, so
    // lowering that one would leave the rest of the run limited.
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // The reverse order of the constructor: the limit is lifted while the signal is still ignored,
  // and only then does the signal get its old action back.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::sigaction(SIGXFSZ, &previous_, nullptr);
  }
  // A copy would put the saved state back a second time, perhaps over a limit set since.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  struct sigaction previous_ {};
  rlimit saved_{};
};

class FilesTest : public LayerTest {
 protected:
  // Gives hfile_error on failure. The OFSTRUCT is dropped, so a test that wants the path the layer
  // made of its argument calls OpenFile itself.
  HFILE open(const std::string& path, UINT style) {
    OFSTRUCT info{};
    return OpenFile(path.c_str(), &info, style);
  }
  BOOL write(HFILE file, const std::string& bytes) {
    DWORD done = 0;
    const BOOL ok = WriteFile(file_handle(file), bytes.data(), static_cast<DWORD>(bytes.size()),
                              &done, nullptr);
    // A write is whole or counts for nothing: ten bytes give 10 on success and 0 on failure, never
    // a part. As the check sits here, it also covers calls whose result a test ignores.
    EXPECT_EQ(done, ok ? bytes.size() : 0);
    return ok;
  }

  // GoogleTest builds a new fixture for each test, so no test sees another's files. The tests that
  // count directory entries need it to start empty.
  ScratchDir dir_;
};

// What stands at the path when OpenFile is called. The two link kinds and the hard link differ in
// what a careless open would reach: another file, a file not yet made, or the same file under a
// second name.
enum class Entry {
  regular_file,
  missing,
  directory,
  link_to_file,
  dangling_link,
  hard_link,
  others_file
};

// One row of the table: the entry to make, the style to open it with, and whether that must
// succeed. `what` also names the test, so it has to be unique and hold only letters, digits and
// underscores.
struct OpenCase {
  const char* what;
  Entry entry;
  UINT style;
  bool opens;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// OpenCase.
void PrintTo(const OpenCase& c, std::ostream* os) {
  *os << c.what;
}

class OpenModeTest : public FilesTest, public ::testing::WithParamInterface<OpenCase> {};

// Makes the entry, opens it once and checks both the result and the count of live handles, so that
// a refusal which leaks a handle fails as well.
TEST_P(OpenModeTest, OpensOnlyWhatTheModeAllows) {
  const OpenCase& c = GetParam();
  const std::string path = dir_.file("entry");
  // Made in every case, though only the symbolic and hard links point to it. It lies under another
  // name, so the path itself stays free for the entry.
  write_file(dir_.file("file"), "12345");
  switch (c.entry) {
    case Entry::regular_file:
      write_file(path, "12345");
      break;
    case Entry::missing:
      break;
    case Entry::directory:
      fs::create_directory(path);
      break;
    case Entry::link_to_file:
      fs::create_symlink(dir_.file("file"), path);
      break;
    // "nowhere" is never made, so following this link while creating would make a new file there.
    case Entry::dangling_link:
      fs::create_symlink(dir_.file("nowhere"), path);
      break;
    // The file now has two names and a link count of 2, while either name looks like a regular
    // file. Only the count tells it from the plain case.
    case Entry::hard_link:
      fs::create_hard_link(dir_.file("file"), path);
      break;
    case Entry::others_file:
      // Only root can give a file away; as anyone else the case cannot be made.
      if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a file another user owns";
      // Written first and given away after, so that nothing but the owner differs from the plain
      // case. Root could open it by its permissions, so the refusal has to come from the layer's
      // own check.
      write_file(path, "12345");
      ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
      break;
  }
  // Counted after the entry is made and right before the open, so that a difference comes from
  // OpenFile alone.
  const LiveHandles before = live_handles();
  const HFILE file = open(path, c.style);
  if (!c.opens) {
    EXPECT_EQ(file, hfile_error);
    EXPECT_EQ(live_handles(), before);
    return;
  }
  EXPECT_GT(file, 0);
  // The existence test answers with a positive value that is no open file. Closing it must
  // therefore fail, where a file opened for reading or writing counts as one more and closes once.
  if (c.style == of_exist) {
    EXPECT_EQ(live_handles(), before) << "the existence test leaves nothing open";
    EXPECT_EQ(CloseHandle(file_handle(file)), bool_false);
  } else {
    EXPECT_EQ(live_handles().files, before.files + 1);
    EXPECT_EQ(CloseHandle(file_handle(file)), bool_true);
  }
}

// Each style meets entries it must refuse beside one it must take. The existence test refuses
// links, directories and others' files just as reading does, so a file it reports is one that can
// be opened. The unknown style is tried on a plain file, which of_read opens, so the style alone
// is the cause of that refusal.
INSTANTIATE_TEST_SUITE_P(
    Modes, OpenModeTest,
    ::testing::Values(
        OpenCase{"exist_file", Entry::regular_file, of_exist, true},
        OpenCase{"exist_missing", Entry::missing, of_exist, false},
        OpenCase{"exist_directory", Entry::directory, of_exist, false},
        OpenCase{"exist_link_to_file", Entry::link_to_file, of_exist, false},
        OpenCase{"exist_hard_link", Entry::hard_link, of_exist, false},
        OpenCase{"exist_others_file", Entry::others_file, of_exist, false},
        OpenCase{"read_file", Entry::regular_file, of_read, true},
        OpenCase{"read_missing", Entry::missing, of_read, false},
        OpenCase{"read_directory", Entry::directory, of_read, false},
        OpenCase{"read_link_to_file", Entry::link_to_file, of_read, false},
        OpenCase{"read_dangling_link", Entry::dangling_link, of_read, false},
        OpenCase{"read_hard_link", Entry::hard_link, of_read, false},
        OpenCase{"read_others_file", Entry::others_file, of_read, false},
        OpenCase{"write_hard_link", Entry::hard_link, of_write, false},
        OpenCase{"write_others_file", Entry::others_file, of_write, false},
        OpenCase{"create_new", Entry::missing, create_for_writing, true},
        OpenCase{"create_over_file", Entry::regular_file, create_for_writing, true},
        OpenCase{"create_over_directory", Entry::directory, create_for_writing, false},
        OpenCase{"create_over_link", Entry::link_to_file, create_for_writing, false},
        OpenCase{"create_over_dangling_link", Entry::dangling_link, create_for_writing, false},
        OpenCase{"create_over_hard_link", Entry::hard_link, create_for_writing, false},
        OpenCase{"create_over_others_file", Entry::others_file, create_for_writing, false},
        OpenCase{"unknown_style", Entry::regular_file, 0x0200, false}),
    twirlix_test::NameFromPrintTo());

// Tried with a target that exists, which must keep its bytes, and with one that does not, which
// must not come into being.
TEST_F(FilesTest, ASymbolicLinkInPlaceIsNotFollowed) {
  write_file(dir_.file("target"), "precious");
  fs::create_symlink(dir_.file("target"), dir_.file("Rastr.rrr"));
  EXPECT_EQ(open(dir_.file("Rastr.rrr"), create_for_writing), hfile_error);
  EXPECT_EQ(read_file<std::string>(dir_.file("target")), "precious");
  // The link itself must stay too: a refused open neither removes it nor puts a file in its place.
  EXPECT_TRUE(fs::is_symlink(dir_.file("Rastr.rrr")));

  fs::create_symlink(dir_.file("not-yet"), dir_.file("Size.sss"));
  EXPECT_EQ(open(dir_.file("Size.sss"), create_for_writing), hfile_error);
  EXPECT_FALSE(fs::exists(dir_.file("not-yet"))) << "nothing was made at the link's target";
}

TEST_F(FilesTest, AWrittenFileIsTheUsersAloneAndStartsEmpty) {
  const mode_t old_mask = ::umask(0);  // even with no mask, nobody else may read it
  // The mask belongs to the whole process, so it is put back before the first assertion that could
  // leave the test.
  const HFILE fresh = open(dir_.file("fresh"), create_for_writing);
  ::umask(old_mask);
  ASSERT_GT(fresh, 0);
  EXPECT_EQ(CloseHandle(file_handle(fresh)), bool_true);
  EXPECT_EQ(fs::status(dir_.file("fresh")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write);

  write_file(dir_.file("old"), "old contents");
  // The old file has mode 0744 and must come out as 0600: the mode of the file being replaced is
  // not carried over.
  fs::permissions(dir_.file("old"),
                  fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
  const HFILE old = open(dir_.file("old"), create_for_writing);
  ASSERT_GT(old, 0);
  EXPECT_EQ(CloseHandle(file_handle(old)), bool_true);
  EXPECT_EQ(fs::status(dir_.file("old")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  // Nothing was written between open and close, so the 12 old bytes must be gone through the
  // opening style alone.
  EXPECT_EQ(fs::file_size(dir_.file("old")), 0u);
}

// With its ending zero a path of 127 characters fills 128 bytes. One character more is refused
// outright and not cut, since a cut path would name another file.
TEST_F(FilesTest, APathMayHold127CharactersNotMore) {
  const std::string base = dir_.path() + "/";
  // Guards the unsigned subtractions below, which would wrap to a huge count for a longer base.
  // With a base of 20 characters the names get 107 and 108 letters, short enough for usual file
  // systems, so the refusal is the layer's.
  ASSERT_LT(base.size(), 127u) << "the scratch directory leaves no room for a name";
  const std::string longest = base + std::string(127 - base.size(), 'n');
  const std::string too_long = base + std::string(128 - base.size(), 'n');
  ASSERT_EQ(longest.size(), 127u);

  const HFILE file = open(longest, create_for_writing);
  EXPECT_GT(file, 0);
  EXPECT_EQ(CloseHandle(file_handle(file)), bool_true);
  EXPECT_EQ(open(too_long, create_for_writing), hfile_error);
  EXPECT_FALSE(fs::exists(too_long));
  EXPECT_EQ(open(std::string(), create_for_writing), hfile_error);
}

TEST_F(FilesTest, ABackslashIsASeparatorAndTwoActAsOne) {
  // The file is made with a plain slash, so each spelling below has to lead to this same entry.
  write_file(dir_.file("Size.sss"), "x");
  OFSTRUCT info{};
  for (const std::string& path :
       {dir_.path() + "/\\Size.sss", dir_.path() + "\\\\Size.sss", dir_.path() + "\\Size.sss"}) {
    SCOPED_TRACE(path);
    EXPECT_GT(OpenFile(path.c_str(), &info, of_exist), 0);
    // The path handed back is the cleaned one, with a single slash, whichever spelling went in.
    EXPECT_EQ(std::string(info.szPathName), dir_.file("Size.sss"));
  }
}

TEST_F(FilesTest, WritesReachTheFileWhenItIsClosed) {
  const std::string path = dir_.file("buffered");
  const HFILE file = open(path, create_for_writing);
  ASSERT_GT(file, 0);
  std::string expected;
  for (int i = 0; i < 3; ++i) {
    // The fields are "a", "bb" and "ccc", so the file must hold "abbccc". With unequal lengths a
    // lost or swapped field shows.
    const std::string field(static_cast<std::size_t>(1 + i), static_cast<char>('a' + i));
    EXPECT_EQ(write(file, field), bool_true);
    expected += field;
  }
  EXPECT_FALSE(fs::exists(path)) << "the file appears whole at close";
  EXPECT_EQ(CloseHandle(file_handle(file)), bool_true);
  EXPECT_EQ(read_file<std::string>(path), expected);
  // The number stays in `file` after the close, but it no longer names an open file, so a second
  // close has to fail and not touch another one.
  EXPECT_EQ(CloseHandle(file_handle(file)), bool_false) << "closed already";
}

TEST_F(FilesTest, ManyTinyWritesAndOneLargeOneKeepTheirOrder) {
  const std::string path = dir_.file("mixed");
  const HFILE file = open(path, create_for_writing);
  ASSERT_GT(file, 0);
  std::string expected;
  for (int i = 0; i < 100000; ++i) {  // well past one buffer
    // 251 does not divide a power of two, so a block lost or written twice shifts the pattern:
    // byte 65536 is 25, not 0 again. The pattern also holds zero bytes, which must pass like the
    // others.
    const std::string byte(1, static_cast<char>(i % 251));
    write(file, byte);
    expected += byte;
  }
  const std::string large(200000, 'L');
  // Larger than what the layer keeps, and written while small bytes may still be waiting. Those
  // have to go out first, or the large block would overtake them.
  EXPECT_EQ(write(file, large), bool_true);
  expected += large;
  EXPECT_EQ(write(file, "end"), bool_true);
  expected += "end";
  EXPECT_EQ(CloseHandle(file_handle(file)), bool_true);
  EXPECT_EQ(read_file<std::string>(path), expected);
}

TEST_F(FilesTest, ReadsReportTheBytesDoneAndTheEnd) {
  std::string stored(100000, 'r');
  // The marks at both ends show a read that starts or stops at the wrong place, which a run of
  // equal letters would hide.
  stored[0] = 'A';
  stored.back() = 'Z';
  write_file(dir_.file("stored"), stored);
  const HFILE file = open(dir_.file("stored"), of_read);
  ASSERT_GT(file, 0);
  const HANDLE handle = file_handle(file);

  char small[2] = {};
  DWORD done = 0;
  EXPECT_EQ(ReadFile(handle, small, 2, &done, nullptr), bool_true);
  EXPECT_EQ(done, 2u);
  EXPECT_EQ(small[0], 'A');
  // Room for 100000 bytes when 99998 are left, so this read runs into the end: it succeeds and
  // reports the smaller count.
  std::string rest(stored.size(), '\0');
  EXPECT_EQ(ReadFile(handle, rest.data(), static_cast<DWORD>(rest.size()), &done, nullptr),
            bool_true);
  EXPECT_EQ(done, stored.size() - 2) << "fewer at the end";
  EXPECT_EQ(rest.substr(0, done), stored.substr(2));
  // At the end a read still succeeds, with 0 bytes done. A caller tells the end by the count, not
  // by the result.
  EXPECT_EQ(ReadFile(handle, small, 2, &done, nullptr), bool_true);
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(WriteFile(handle, "x", 1, &done, nullptr), bool_false) << "opened for reading";
  EXPECT_EQ(CloseHandle(handle), bool_true);
  EXPECT_EQ(read_file<std::string>(dir_.file("stored")), stored);
}

TEST_F(FilesTest, AWriteOnlyFileCannotBeReadAndBadHandlesFail) {
  const HFILE file = open(dir_.file("out"), create_for_writing);
  ASSERT_GT(file, 0);
  char byte = 0;
  // Starts at 7 so that the check below proves the failing read sets the count to 0 instead of
  // leaving it alone.
  DWORD done = 7;
  EXPECT_EQ(ReadFile(file_handle(file), &byte, 1, &done, nullptr), bool_false);
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(CloseHandle(file_handle(file)), bool_true);
  // The file was closed just above, so its old handle must be refused like the null ones that
  // follow.
  EXPECT_EQ(WriteFile(file_handle(file), "x", 1, &done, nullptr), bool_false);
  EXPECT_EQ(ReadFile(nullptr, &byte, 1, &done, nullptr), bool_false);
  EXPECT_EQ(CloseHandle(nullptr), bool_false);
  EXPECT_EQ(OpenFile(nullptr, nullptr, of_exist), hfile_error);
}

// The file may grow to 4 bytes only: the bytes wait in the buffer, so the loss shows at close.
TEST_F(FilesTest, AFailedFlushIsReportedByCloseHandle) {
  const HFILE file = open(dir_.file("limited"), create_for_writing);
  ASSERT_GT(file, 0);
  // Succeeds because ten bytes fit in the buffer and no limit is in force yet.
  EXPECT_EQ(write(file, "0123456789"), bool_true);

  BOOL closed = bool_true;
  {
    // The limit covers the close alone and ends before the check, since it holds for the whole
    // process and could also cut the test's own output when that goes to a file. The result is
    // kept outside the block for that reason.
    const FileSizeLimit limit(4);
    closed = CloseHandle(file_handle(file));
  }

  EXPECT_EQ(closed, bool_false);
}

// A write that fits the buffer of the file written last lands there without the whole call; the
// next tests show that writes to other files, a trace, a failure and a close all end that.
TEST_F(FilesTest, WritesToTwoFilesInTurnLandEachInItsOwn) {
  const HFILE first = open(dir_.file("first"), create_for_writing);
  const HFILE second = open(dir_.file("second"), create_for_writing);
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  std::string first_bytes;
  std::string second_bytes;
  for (int i = 0; i < 30000; ++i) {  // past one buffer each
    const std::string one(1, static_cast<char>('a' + i % 26));
    const std::string four(4, static_cast<char>('A' + i % 26));
    EXPECT_EQ(write(first, one), bool_true);
    EXPECT_EQ(write(first, four), bool_true);
    EXPECT_EQ(write(second, four), bool_true);
    first_bytes += one + four;
    second_bytes += four;
  }
  EXPECT_EQ(CloseHandle(file_handle(first)), bool_true);
  DWORD done = 9;
  EXPECT_EQ(WriteFile(file_handle(first), "x", 1, &done, nullptr), bool_false) << "closed";
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(write(second, "end"), bool_true);
  EXPECT_EQ(CloseHandle(file_handle(second)), bool_true);
  EXPECT_EQ(read_file<std::string>(dir_.file("first")), first_bytes);
  EXPECT_EQ(read_file<std::string>(dir_.file("second")), second_bytes + "end");
}

TEST_F(FilesTest, ATraceStartedAfterWritesRecordsEveryWriteAfterIt) {
  const HFILE file = open(dir_.file("traced"), create_for_writing);
  ASSERT_GT(file, 0);
  for (int i = 0; i < 10; ++i) write(file, "ab");
  start_trace();
  write(file, "c");
  write(file, "defg");
  const std::vector<TraceEntry> trace = stop_trace();
  write(file, "h");
  ASSERT_EQ(trace.size(), 2u);
  const std::int64_t handle = handle_id(file_handle(file));
  EXPECT_EQ(trace[0].call, "WriteFile");
  EXPECT_EQ(trace[0].args, (std::vector<std::int64_t>{handle, 1, 1}));
  EXPECT_EQ(trace[1].args, (std::vector<std::int64_t>{handle, 4, 4}));
  EXPECT_EQ(CloseHandle(file_handle(file)), bool_true);
  EXPECT_EQ(read_file<std::string>(dir_.file("traced")),
            "abababababababababab"
            "cdefgh");
}

// Once the buffer could not be written out, no later write is taken, however small.
TEST_F(FilesTest, AfterAFailedFlushEveryWriteFails) {
  const HFILE file = open(dir_.file("limited"), create_for_writing);
  ASSERT_GT(file, 0);
  const FileSizeLimit limit(4);
  int failed_at = -1;
  for (int i = 0; i < 70000 && failed_at < 0; ++i) {
    if (write(file, "x") == bool_false) failed_at = i;
  }
  ASSERT_GE(failed_at, 0) << "the buffer was written out past the limit";
  EXPECT_EQ(write(file, "y"), bool_false);
  EXPECT_EQ(write(file, "four"), bool_false);
  EXPECT_EQ(CloseHandle(file_handle(file)), bool_false);
  EXPECT_FALSE(fs::exists(dir_.file("limited")));
}

// Two runs storing their pictures in one file once left a file half of one, half of the other.
TEST_F(FilesTest, CreatingReplacesTheOldFileWholeAtCloseAndReadersSeeOneWholeFile) {
  const std::string path = dir_.file("Rastr.rrr");
  const std::string old_contents(3000, 'o');
  write_file(path, old_contents);
  // Both opens succeed: a second writer is neither refused nor made to wait, and each works on its
  // own copy until it closes.
  const HFILE first = open(path, create_for_writing);
  const HFILE second = open(path, create_for_writing);
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  // Both are longer than the buffer, so bytes must leave memory before the close and still not
  // show at the path. The lengths, 100010 and 100020, and the letters differ, so a mix of the two
  // files would show.
  const std::string a(past_the_buffer + 10, 'a'), b(past_the_buffer + 20, 'b');
  EXPECT_EQ(write(first, a), bool_true);
  EXPECT_EQ(write(second, b), bool_true);
  EXPECT_EQ(read_file<std::string>(path), old_contents) << "nothing reaches the file before close";

  // Opened before either writer closes, so this handle belongs to the old file. The replacements
  // must give the path a new file and not rewrite the one being read.
  const HFILE reader = open(path, of_read);
  ASSERT_GT(reader, 0);
  EXPECT_EQ(CloseHandle(file_handle(second)), bool_true);
  EXPECT_EQ(read_file<std::string>(path), b);
  EXPECT_EQ(CloseHandle(file_handle(first)), bool_true);
  EXPECT_EQ(read_file<std::string>(path), a) << "the last one closed is the file, whole";

  // A reader that opened the old file reads all of it, whatever took its place meanwhile.
  std::string seen(old_contents.size() + 10, '\0');
  DWORD done = 0;
  EXPECT_EQ(
      ReadFile(file_handle(reader), seen.data(), static_cast<DWORD>(seen.size()), &done, nullptr),
      bool_true);
  EXPECT_EQ(seen.substr(0, done), old_contents);
  EXPECT_EQ(CloseHandle(file_handle(reader)), bool_true);
  // Counts names of every kind, hidden ones too. Only the path itself may remain after two
  // writers.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 1)
      << "no temporary file is left";
}

// A file size limit once cut the raster file short and kept it: the old file must stay instead.
TEST_F(FilesTest, AWriteThatFailsLeavesTheOldFileAndNoTemporaryOne) {
  const std::string path = dir_.file("Rastr.rrr");
  write_file(path, "old picture");
  const HFILE file = open(path, create_for_writing);
  ASSERT_GT(file, 0);

  BOOL written = bool_true;
  BOOL closed = bool_true;
  {
    // 300000 bytes cannot wait in the buffer, so the write itself meets the limit of 4096, unlike
    // the small write that fails only at its close.
    const FileSizeLimit limit(4096);
    const std::string large(3 * past_the_buffer, 'n');
    written = write(file, large);
    // A close after a failed write must fail as well, so that a caller who checks only the close
    // learns of the loss, and it must drop the new bytes instead of putting them in place.
    closed = CloseHandle(file_handle(file));
  }

  EXPECT_EQ(written, bool_false);
  EXPECT_EQ(closed, bool_false);
  EXPECT_EQ(read_file<std::string>(path), "old picture");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 1);
}

// Run as root, the writer once cut another user's file; a hard link was written through.
TEST_F(FilesTest, AFileSharedWithAnotherNameIsNeitherReadNorWrittenThrough) {
  write_file(dir_.file("elsewhere"), "precious");
  fs::create_hard_link(dir_.file("elsewhere"), dir_.file("Size.sss"));
  EXPECT_EQ(open(dir_.file("Size.sss"), create_for_writing), hfile_error);
  EXPECT_EQ(open(dir_.file("Size.sss"), of_read), hfile_error);
  EXPECT_EQ(read_file<std::string>(dir_.file("elsewhere")), "precious");
  // Still 2: the second name was not replaced by a new file either, which the contents of the
  // first name alone would not show.
  EXPECT_EQ(fs::hard_link_count(dir_.file("elsewhere")), 2u);
}

}  // namespace
}  // namespace platform::layer_test
