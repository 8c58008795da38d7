// The tools against a store whose files are not what they should be: a FIFO, a device, a link
// or a directory in a file's place, a file size limit that cuts what the component writes. They
// say what is wrong and fail; they never wait on a FIFO, read a device without end, report a
// picture stored that was not, or play a life that stored nothing as if all went well.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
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
        // Not as root, whom permissions do not stop.
        StoreCase{"ReadOnlyStore",
                  [](const std::string& store) {
                    fs::permissions(store, fs::perms::owner_read | fs::perms::owner_exec);
                    return geteuid() != 0;
                  },
                  {},
                  "(the directory is not writable)"}),
    [](const testing::TestParamInfo<StoreCase>& param) { return param.param.name; });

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
