// What the tools do with the files they are told to write: a new or regular file is replaced
// whole or not at all, and whatever else stands at that path (a directory, a device, a FIFO, a
// link to nothing) is refused and left as it was. Nothing the tool did not make is ever removed,
// and no temporary file is left behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <set>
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

// The entries of the directory but the run's own files.
std::set<std::string> entries_of(const std::string& dir) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name != "tmp" && name != "tool.stdout" && name != "tool.stderr") names.insert(name);
  }
  return names;
}

struct Refused {
  const char* name;
  // Makes the entry at `path`; false when this system does not allow it (the case is skipped).
  std::function<bool(const std::string& path)> make;
  fs::file_type type;  // what must still be there afterwards (not following a link)
  const char* why;
};

void PrintTo(const Refused& c, std::ostream* out) {
  *out << c.name;
}

class RefusedOutputTest : public testing::TestWithParam<Refused> {
 protected:
  void SetUp() override {
    tools::common::write_png(scratch_.file("form.png"), tools_test::coded_form(32, 24));
    for (const std::string& target : {target_, webp_target_})
      if (!GetParam().make(target)) GTEST_SKIP() << "cannot make " << GetParam().name << " here";
  }

  // `args` name `target` as the output.
  void expect_refused(const std::vector<std::string>& args, const std::string& target) {
    const std::set<std::string> before = entries_of(scratch_.path());
    const tools_test::ToolRun run = tools_test::run_tool(
        args, scratch_, {.timeout_seconds = 30, .file_size_limit = {}, .environment = {}});
    EXPECT_FALSE(run.timed_out) << "the tool waited on " << GetParam().name;
    EXPECT_EQ(run.exit_code, 1) << run.err;
    EXPECT_NE(run.err.find("cannot write '" + target + "': "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(GetParam().why), std::string::npos) << run.err;
    EXPECT_EQ(fs::symlink_status(target).type(), GetParam().type);
    EXPECT_EQ(entries_of(scratch_.path()), before) << "a file was made or removed";
  }

  ScratchDir scratch_;
  const std::string target_ = scratch_.file("out.gif");
  const std::string webp_target_ = scratch_.file("out.webp");
};

TEST_P(RefusedOutputTest, RenderLeavesItAlone) {
  expect_refused({"render", "--form", scratch_.file("form.png"), "--out", target_}, target_);
}

TEST_P(RefusedOutputTest, RenderToWebpLeavesItAlone) {
  expect_refused({"render", "--form", scratch_.file("form.png"), "--out", webp_target_},
                 webp_target_);
}

TEST_P(RefusedOutputTest, DecodeLeavesItAlone) {
  const tools_test::ToolRun encode = tools_test::run_tool(
      {"raster", "encode", scratch_.file("form.png"), "--out", scratch_.file("store")}, scratch_);
  ASSERT_EQ(encode.exit_code, 0) << encode.err;
  expect_refused({"raster", "decode", scratch_.file("store"), "--out", target_}, target_);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, RefusedOutputTest,
    testing::Values(
        Refused{"Fifo", [](const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; },
                fs::file_type::fifo, "it is a FIFO"},
        // A device whose writes fail, as /dev/full's do: the same device numbers, our own node.
        Refused{"FullDevice",
                [](const std::string& path) {
                  return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;
                },
                fs::file_type::character, "it is a device"},
        Refused{"Directory", [](const std::string& path) { return fs::create_directory(path); },
                fs::file_type::directory, "it is a directory"},
        Refused{"LinkToNothing",
                [](const std::string& path) {
                  fs::create_symlink(path + ".missing", path);
                  return true;
                },
                fs::file_type::symlink, "symbolic link to nothing"}),
    [](const testing::TestParamInfo<Refused>& param) { return param.param.name; });

class ReplacedOutputTest : public testing::Test {
 protected:
  void SetUp() override {
    tools::common::write_png(scratch_.file("form.png"), tools_test::coded_form(32, 24));
    // A stored pair of the form's size: the first showing plays from it and stores nothing, so
    // the output is the only file a render writes.
    const tools_test::ToolRun encode = tools_test::run_tool(
        {"raster", "encode", scratch_.file("form.png"), "--out", scratch_.file("store")}, scratch_);
    ASSERT_EQ(encode.exit_code, 0) << encode.err;
    std::ofstream(scratch_.file("old.gif")) << "the old file\n";
    std::ofstream(scratch_.file("old.png")) << "the old file\n";
    std::ofstream(scratch_.file("old.webp")) << "the old file\n";
  }
  std::vector<std::string> render_args() const {
    return {"render",
            "--form",
            scratch_.file("form.png"),
            "--store",
            scratch_.file("store"),
            "--screen",
            "64x48",
            "--out",
            scratch_.file("old.gif")};
  }
  std::vector<std::string> webp_args() const {
    std::vector<std::string> args = render_args();
    args.back() = scratch_.file("old.webp");
    return args;
  }
  std::vector<std::string> decode_args() const {
    return {"raster", "decode", scratch_.file("store"), "--out", scratch_.file("old.png")};
  }

  ScratchDir scratch_;
};

// Writes that fail part way (here at a file size limit, as on a full disk) leave the old file.
TEST_F(ReplacedOutputTest, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
  const std::set<std::string> before = entries_of(scratch_.path());
  for (const std::vector<std::string>& args : {render_args(), webp_args(), decode_args()}) {
    const tools_test::ToolRun run = tools_test::run_tool(
        args, scratch_, {.timeout_seconds = 120, .file_size_limit = 100, .environment = {}});
    EXPECT_EQ(run.exit_code, 1) << args[0] << ": " << run.err;
    // (the limit also cuts what the tool can say on standard error)
    EXPECT_EQ(run.err.rfind("twirlix: cannot write '" + args.back() + "'", 0), 0u) << run.err;
  }
  EXPECT_EQ(read_file<std::string>(scratch_.file("old.gif")), "the old file\n");
  EXPECT_EQ(read_file<std::string>(scratch_.file("old.png")), "the old file\n");
  EXPECT_EQ(read_file<std::string>(scratch_.file("old.webp")), "the old file\n");
  EXPECT_EQ(entries_of(scratch_.path()), before);
}

TEST_F(ReplacedOutputTest, AWholeWriteReplacesTheFileAndKeepsItsModeAndItsLink) {
  fs::permissions(scratch_.file("old.png"), fs::perms(0640));
  fs::create_symlink("old.gif", scratch_.file("link.gif"));
  std::vector<std::string> render = render_args();
  render.back() = scratch_.file("link.gif");
  for (const std::vector<std::string>& args : {render, decode_args()}) {
    const tools_test::ToolRun run = tools_test::run_tool(args, scratch_);
    EXPECT_EQ(run.exit_code, 0) << run.err;
  }
  EXPECT_EQ(read_file<std::string>(scratch_.file("old.gif")).value_or("").substr(0, 6), "GIF89a");
  EXPECT_EQ(fs::symlink_status(scratch_.file("link.gif")).type(), fs::file_type::symlink);
  EXPECT_EQ(tools::common::read_png(scratch_.file("old.png"), "decoded").width(), 32);
  EXPECT_EQ(fs::status(scratch_.file("old.png")).permissions(), fs::perms(0640));
}

// A link to nothing under a frame's name was followed, and its target made.
TEST(FrameDirectory, ALinkUnderAFrameNameIsRefusedAndNotFollowed) {
  for (const std::string name : {"open-0001.png", "close-0002.png", "closed.png"}) {
    ScratchDir scratch;
    fs::create_directory(scratch.file("frames"));
    std::ofstream(scratch.file("frames/open-0009.png")) << "an earlier frame\n";
    fs::create_symlink(scratch.file("victim"), scratch.file("frames/" + name));
    const tools_test::ToolRun run = tools_test::run_tool(
        {"render", "--size", "32x24", "--frames", scratch.file("frames")}, scratch);
    EXPECT_EQ(run.exit_code, 1) << name << ": " << run.out;
    EXPECT_NE(run.err.find("cannot write frames into '" + scratch.file("frames") + "': its " +
                           name + " is a symbolic link"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(scratch.file("victim"))) << name;
    EXPECT_TRUE(fs::is_symlink(scratch.file("frames/" + name))) << name;
  }
}

// Run as root, the tool once removed the machine's /dev/full when its write failed. Named as
// itself, it says no format and is refused for that; through a link that says GIF, it is
// refused for what it is.
TEST(SystemDevice, DevFullIsRefusedAndStaysWhenRunAsRoot) {
  if (geteuid() != 0 || !fs::is_character_file("/dev/full")) GTEST_SKIP() << "needs root";
  ScratchDir scratch;
  const tools_test::ToolRun named =
      tools_test::run_tool({"render", "--size", "32x24", "--out", "/dev/full"}, scratch);
  EXPECT_EQ(named.exit_code, 2) << named.err;
  EXPECT_TRUE(fs::is_character_file("/dev/full"));

  fs::create_symlink("/dev/full", scratch.file("full.gif"));
  const tools_test::ToolRun linked = tools_test::run_tool(
      {"render", "--size", "32x24", "--out", scratch.file("full.gif")}, scratch);
  EXPECT_EQ(linked.exit_code, 1) << linked.err;
  EXPECT_NE(linked.err.find("a symbolic link to a device"), std::string::npos) << linked.err;
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
  EXPECT_TRUE(fs::is_symlink(scratch.file("full.gif")));
}

}  // namespace
