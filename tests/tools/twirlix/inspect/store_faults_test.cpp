// The tools against a store whose files are not what they should be: a FIFO, a device, a link
// or a directory in a file's place, a file size limit that cuts what the component writes. They
// say what is wrong and fail; they never wait on a FIFO, read a device without end, report a
// picture stored that was not, or play a life that stored nothing as if all went well.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/file_contents.h"
#include "tests/tools/twirlix/fixtures/test_pictures.h"
#include "tests/tools/twirlix/fixtures/tool_process.h"
#include "tools/common/png_io.h"

namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::ScratchDir;

// Puts something in a file's place; false when this system does not allow it.
using Replacement = std::function<bool(const std::string& path)>;

bool fifo(const std::string& path) {
  return mkfifo(path.c_str(), 0600) == 0;
}
bool zero_device(const std::string& path) {  // what /dev/zero is, as a node of our own
  return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0;
}
bool link_to_zero(const std::string& path) {
  fs::create_symlink("/dev/zero", path);
  return true;
}
bool directory(const std::string& path) {
  return fs::create_directory(path);
}

struct ReadCase {
  const char* name;
  const char* file;  // the file of the pair that is replaced
  Replacement replace;
  const char* message;
};

void PrintTo(const ReadCase& c, std::ostream* out) {
  *out << c.name;
}

class RasterReadTest : public testing::TestWithParam<ReadCase> {
 protected:
  void SetUp() override {
    tools::common::write_png(scratch_.file("form.png"), tools_test::coded_form(32, 24));
    const tools_test::ToolRun encode = tools_test::run_tool(
        {"raster", "encode", scratch_.file("form.png"), "--out", scratch_.file("store")}, scratch_);
    ASSERT_EQ(encode.exit_code, 0) << encode.err;
    const std::string replaced = scratch_.file(std::string("store/") + GetParam().file);
    fs::remove(replaced);
    if (!GetParam().replace(replaced)) GTEST_SKIP() << "cannot make " << GetParam().name << " here";
  }
  void expect_refused(const std::vector<std::string>& args) {
    const tools_test::ToolRun run = tools_test::run_tool(
        args, scratch_, {.timeout_seconds = 20, .file_size_limit = {}, .environment = {}});
    EXPECT_FALSE(run.timed_out) << args[1] << " did not end";
    EXPECT_EQ(run.exit_code, 1) << run.err;
    EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
  }
  ScratchDir scratch_;
};

TEST_P(RasterReadTest, InfoRefusesIt) {
  expect_refused({"raster", "info", scratch_.file("store")});
}

TEST_P(RasterReadTest, DecodeRefusesIt) {
  expect_refused({"raster", "decode", scratch_.file("store"), "--out", scratch_.file("out.png")});
  EXPECT_FALSE(fs::exists(scratch_.file("out.png")));
}

INSTANTIATE_TEST_SUITE_P(
    Entries, RasterReadTest,
    testing::Values(ReadCase{"FifoForTheSizeFile", "Size.sss", fifo, "cannot open the size file '"},
                    ReadCase{"FifoForTheRasterFile", "Rastr.rrr", fifo,
                             "it is a FIFO, not a regular file"},
                    ReadCase{"ZeroDeviceForTheRasterFile", "Rastr.rrr", zero_device,
                             "it is a device, not a regular file"},
                    ReadCase{"LinkToZeroForTheRasterFile", "Rastr.rrr", link_to_zero,
                             "it is a symbolic link, which the component does not follow"},
                    ReadCase{"DirectoryForTheSizeFile", "Size.sss", directory,
                             "it is a directory, not a regular file"}),
    [](const testing::TestParamInfo<ReadCase>& param) { return param.param.name; });

// The component refuses to write through a link; encode once said it had stored the picture,
// quoting the size of the link's target.
TEST(RasterEncode, FailsWhenTheRasterFileIsALinkAndLeavesItsTargetAlone) {
  ScratchDir scratch;
  tools::common::write_png(scratch.file("form.png"), tools_test::coded_form(32, 24));
  fs::create_directory(scratch.file("store"));
  std::ofstream(scratch.file("elsewhere")) << "not yours\n";
  fs::create_symlink(scratch.file("elsewhere"), scratch.file("store/Rastr.rrr"));
  const tools_test::ToolRun run = tools_test::run_tool(
      {"raster", "encode", scratch.file("form.png"), "--out", scratch.file("store")}, scratch);
  EXPECT_EQ(run.exit_code, 1) << run.out;
  EXPECT_NE(run.err.find("the picture was not stored in '" + scratch.file("store") + "'"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("symbolic link"), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(read_file<std::string>(scratch.file("elsewhere")), "not yours\n");
}

// A whole pair of width × height, one black run: what the component would store for a black form.
bool write_black_pair(const std::string& store, int width, int height) {
  const auto stride = static_cast<std::uint32_t>((3 * width + 3) / 4 * 4);
  const std::uint32_t bytes = stride * static_cast<std::uint32_t>(height);
  const std::string size{static_cast<char>(width & 0xFF), static_cast<char>(width >> 8),
                         static_cast<char>(height & 0xFF), static_cast<char>(height >> 8)};
  std::string raster("\x01\x00\x00\x00\x00", 5);
  for (int shift = 0; shift < 32; shift += 8) raster += static_cast<char>(bytes >> shift);
  std::ofstream(store + "/Size.sss", std::ios::binary) << size;
  std::ofstream(store + "/Rastr.rrr", std::ios::binary) << raster;
  return true;
}

struct StoreCase {
  const char* name;
  std::function<bool(const std::string& store)> prepare;  // false: skipped on this system
  std::optional<unsigned long long> file_size_limit;
  const char* message;
};

void PrintTo(const StoreCase& c, std::ostream* out) {
  *out << c.name;
}

class UnstorableTest : public testing::TestWithParam<StoreCase> {};

// When the first close cannot store the picture the second showing has nothing to play; render
// once said "0 frames" and succeeded.
TEST_P(UnstorableTest, RenderSaysWhyAndFails) {
  ScratchDir scratch;
  const std::string store = scratch.file("store");
  fs::create_directory(store);
  if (!GetParam().prepare(store)) GTEST_SKIP() << "cannot prepare " << GetParam().name << " here";
  const tools_test::ToolRun run = tools_test::run_tool(
      {"render", "--size", "120x90", "--store", store, "--out", scratch.file("life.gif")}, scratch,
      {.timeout_seconds = 60, .file_size_limit = GetParam().file_size_limit, .environment = {}});
  EXPECT_EQ(run.exit_code, 1) << run.out;
  EXPECT_NE(run.err.find("the picture could not be stored in '" + store + "/': "),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(scratch.file("life.gif")));
}

// schedule's private store, on a disk too full for the picture.
TEST(Unstorable, ScheduleSaysWhyAndFails) {
  ScratchDir scratch;
  const tools_test::ToolRun run =
      tools_test::run_tool({"schedule", "open", "--size", "120x90"}, scratch,
                           {.timeout_seconds = 60, .file_size_limit = 4096, .environment = {}});
  EXPECT_EQ(run.exit_code, 1) << run.out;
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("the picture could not be stored in '"), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Stores, UnstorableTest,
    testing::Values(
        StoreCase{"DirectoryForTheRasterFile",
                  [](const std::string& store) { return directory(store + "/Rastr.rrr"); },
                  {},
                  "the raster file 'Rastr.rrr' in it is a directory, not a regular file"},
        StoreCase{"FifoForTheSizeFile",
                  [](const std::string& store) { return fifo(store + "/Size.sss"); },
                  {},
                  "the size file 'Size.sss' in it is a FIFO, not a regular file"},
        // A picture whose raster file passes the limit, as on a full disk.
        StoreCase{"FileSizeLimit", [](const std::string&) { return true; }, 4096,
                  "(files are limited to 4096 bytes: ulimit -f)"},
        // The component neither reads nor replaces a size file with a second name or another
        // user's: render drew nothing and succeeded, as the old pair there looked whole.
        StoreCase{"HardLinkedSizeFile",
                  [](const std::string& store) {
                    write_black_pair(store, 120, 90);
                    fs::create_hard_link(store + "/Size.sss", store + "/../elsewhere");
                    return true;
                  },
                  {},
                  "the size file 'Size.sss' in it has 2 names (hard links), which the component "
                  "neither writes nor reads"},
        StoreCase{"OtherUsersSizeFile",
                  [](const std::string& store) {
                    write_black_pair(store, 120, 90);
                    return ::chown((store + "/Size.sss").c_str(), 65534, 65534) == 0 &&
                           geteuid() != 65534;
                  },
                  {},
                  "the size file 'Size.sss' in it belongs to another user (uid 65534), which "
                  "the component neither writes nor reads"},
        StoreCase{"SymbolicLinkForTheSizeFile",
                  [](const std::string& store) {
                    write_black_pair(store, 120, 90);
                    fs::rename(store + "/Size.sss", store + "/../elsewhere");
                    fs::create_symlink(store + "/../elsewhere", store + "/Size.sss");
                    return true;
                  },
                  {},
                  "the size file 'Size.sss' in it is a symbolic link"},
        // Another form's whole pair that this render could not replace is its own failure, not
        // another process's picture.
        StoreCase{"AnotherFormsPairLeftByAFailedWrite",
                  [](const std::string& store) { return write_black_pair(store, 48, 64); }, 4096,
                  "(files are limited to 4096 bytes: ulimit -f)"},
        // Not as root, whom permissions do not stop.
        StoreCase{"ReadOnlyStore",
                  [](const std::string& store) {
                    fs::permissions(store, fs::perms::owner_read | fs::perms::owner_exec);
                    return geteuid() != 0;
                  },
                  {},
                  "(the directory is not writable)"}),
    [](const testing::TestParamInfo<StoreCase>& param) { return param.param.name; });

struct OpenDirectoryCase {
  const char* name;
  bool as_tmpdir;  // the directory is TMPDIR, under which the private store is made; or --store
  std::function<bool(const std::string& directory)> open_up;  // false: skipped on this system
  const char* message;                                        // empty: the directory is used
};

void PrintTo(const OpenDirectoryCase& c, std::ostream* out) {
  *out << c.name;
}

class OpenDirectoryTest : public testing::TestWithParam<OpenDirectoryCase> {};

// A directory where another user could replace the pair (or the private store in it) is refused
// before anything is stored in it, as the component's own private directory is.
TEST_P(OpenDirectoryTest, IsRefusedUnlessOnlyTheUserCanChangeWhatIsInIt) {
  ScratchDir scratch;
  const std::string directory = scratch.file("open");
  fs::create_directory(directory);
  if (!GetParam().open_up(directory)) GTEST_SKIP() << "cannot prepare " << GetParam().name;
  std::vector<std::string> args = {
      "render", "--size", "32x24", "--wdmin-create", "8", "--out", scratch.file("life.gif")};
  tools_test::RunOptions options{.timeout_seconds = 60, .file_size_limit = {}, .environment = {}};
  if (GetParam().as_tmpdir) {
    options.environment.emplace_back("TMPDIR", directory);
  } else {
    args.insert(args.end(), {"--store", directory});
  }
  const tools_test::ToolRun run = tools_test::run_tool(args, scratch, options);
  if (std::string(GetParam().message).empty()) {
    EXPECT_EQ(run.exit_code, 0) << run.err;
    return;
  }
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
  EXPECT_TRUE(fs::is_empty(directory));
  EXPECT_FALSE(fs::exists(scratch.file("life.gif")));
}

bool writable_by_anyone(const std::string& directory) {
  return ::chmod(directory.c_str(), 0777) == 0;
}
bool sticky_and_writable_by_anyone(const std::string& directory) {
  return ::chmod(directory.c_str(), 01777) == 0;
}
// Only root can give a directory away; not when root is the one it is given to.
bool another_users(const std::string& directory) {
  return ::chown(directory.c_str(), 65534, 65534) == 0 && geteuid() != 65534;
}

INSTANTIATE_TEST_SUITE_P(
    Directories, OpenDirectoryTest,
    testing::Values(
        OpenDirectoryCase{"StoreWritableByAnyone", false, writable_by_anyone,
                          "is refused: anyone may write to it (mode 0777, no sticky bit)"},
        OpenDirectoryCase{"AnotherUsersStore", false, another_users,
                          "is refused: it belongs to another user (uid 65534)"},
        OpenDirectoryCase{"StickyStore", false, sticky_and_writable_by_anyone,
                          "is refused: anyone may write to it (mode 1777), so anyone could plant"},
        OpenDirectoryCase{"TmpdirWritableByAnyone", true, writable_by_anyone,
                          "is refused for the private store: anyone may write to it"},
        OpenDirectoryCase{"AnotherUsersTmpdir", true, another_users,
                          "is refused for the private store: it belongs to another user"},
        OpenDirectoryCase{"StickyTmpdir", true, sticky_and_writable_by_anyone, ""}),
    [](const testing::TestParamInfo<OpenDirectoryCase>& param) { return param.param.name; });

// Processes that share a store each store their own form's picture in turn; one that finds
// another's whole pair after its close goes on with it. Two shapes of one byte count, 64x48 and
// 48x64: 22 of 160 such renders once failed saying their picture had not been stored.
TEST(SharedStore, RendersOfTwoShapesAllSucceed) {
  ScratchDir scratch;
  const std::string store = scratch.file("store");
  constexpr int kProcesses = 8;
  constexpr int kRounds = 6;
  std::vector<std::unique_ptr<ScratchDir>> places;
  std::vector<std::unique_ptr<tools_test::RunningTool>> tools;
  int failed = 0;
  std::string errors;
  for (int round = 0; round < kRounds; ++round) {
    tools.clear();
    places.clear();
    for (int i = 0; i < kProcesses; ++i) {
      places.push_back(std::make_unique<ScratchDir>());
      tools.push_back(std::make_unique<tools_test::RunningTool>(
          std::vector<std::string>{"render", "--size", i % 2 == 0 ? "64x48" : "48x64", "--screen",
                                   "128x96", "--wdmin-create", "8", "--dobwd-create", "8",
                                   "--store", store, "--frames", places.back()->file("frames")},
          *places.back()));
    }
    for (const auto& tool : tools) {
      const tools_test::ToolRun run = tool->wait();
      if (run.exit_code != 0) {
        ++failed;
        errors += run.err;
      }
    }
  }
  EXPECT_EQ(failed, 0) << errors;
}

// The component reads a backslash as a separator: the tool made and checked "a\\b" while the
// component stored into "a/b".
TEST(BackslashInTheStorePath, IsRefusedBeforeAnythingIsMade) {
  ScratchDir scratch;
  fs::create_directories(scratch.file("a/b"));
  const tools_test::ToolRun run =
      tools_test::run_tool({"render", "--size", "32x24", "--store", scratch.file("a\\b"), "--out",
                            scratch.file("life.gif")},
                           scratch);
  EXPECT_EQ(run.exit_code, 2) << run.out;
  EXPECT_NE(run.err.find("has a backslash in its path"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(scratch.file("a\\b")));
  EXPECT_TRUE(fs::is_empty(scratch.file("a/b")));
}

TEST(BackslashInTmpdir, IsRefusedBeforeAnythingIsMade) {
  ScratchDir scratch;
  fs::create_directories(scratch.file("t/u"));
  fs::create_directories(scratch.file("t\\u"));
  const tools_test::ToolRun run = tools_test::run_tool(
      {"render", "--size", "32x24", "--out", scratch.file("life.gif")}, scratch,
      {.timeout_seconds = 60,
       .file_size_limit = {},
       .environment = {{"TMPDIR", scratch.file("t\\u")}}});
  EXPECT_EQ(run.exit_code, 1) << run.out;
  EXPECT_NE(run.err.find("TMPDIR '" + scratch.file("t\\u") + "' has a backslash in its path"),
            std::string::npos)
      << run.err;
  EXPECT_TRUE(fs::is_empty(scratch.file("t\\u")));
  EXPECT_TRUE(fs::is_empty(scratch.file("t/u")));
}

}  // namespace

namespace {

// A store the component can neither lock nor repair: render fails and says why, instead of a
// life that played no opening and blamed a missing file.
TEST(UnusableStore, RenderSaysTheLockIsAnotherUsersAndFails) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
  ScratchDir scratch;
  const std::string store = scratch.file("store");
  fs::create_directory(store);
  const std::string lock = store + "/.twirlix-pair.lock";
  std::ofstream(lock).close();
  ASSERT_EQ(::chown(lock.c_str(), 65534, 65534), 0);
  const tools_test::ToolRun run =
      tools_test::run_tool({"render", "--size", "32x24", "--wdmin-create", "8", "--store", store,
                            "--out", scratch.file("life.gif")},
                           scratch);
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_NE(run.err.find(".twirlix-pair.lock of the store " + store +
                         "/ is a file of another user's (uid 65534)"),
            std::string::npos)
      << run.err;
}

}  // namespace
