// The temporary directory: $TMPDIR when absolute, otherwise a private directory that is trusted
// only when it is the user's own real directory closed to others; Win32's rules for a short buffer.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/layer/files/private_temp_dir.h"
#include "platform/why_report.h"
#include "tests/platform/layer/test_support.h"
#include "tests/support/file_contents.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/temp_dir_scope.h"

namespace platform::layer_test {
namespace {

namespace fs = std::filesystem;

using test_support::ScratchDir;
using test_support::TmpDirEnv;
using test_support::write_file;

std::string temp_path(DWORD length = 100) {
  std::string buffer(length, '\0');
  const DWORD result = GetTempPathA(length, buffer.data());
  return result > 0 && result < length ? buffer.substr(0, result) : std::string();
}

class TempPathTest : public LayerTest {};

TEST_F(TempPathTest, HonoursAnAbsoluteTmpdir) {
  for (const char* value : {"/home/someone/tmp", "/home/someone/tmp/"}) {
    SCOPED_TRACE(value);
    const TmpDirEnv tmpdir(value);
    EXPECT_EQ(temp_path(), "/home/someone/tmp/");
  }
}

TEST_F(TempPathTest, OtherwiseGivesThePrivateDirectoryUnderTmp) {
  const std::string own = "/tmp/twirlix-" + std::to_string(::getuid()) + "/";
  for (const char* value : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
    SCOPED_TRACE(value != nullptr ? value : "(unset)");
    const TmpDirEnv tmpdir(value);
    EXPECT_EQ(temp_path(), own);
  }
  struct stat info {};
  ASSERT_EQ(::lstat(own.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0077, 0u);
}

TEST_F(TempPathTest, AShortBufferStaysUntouchedAndTheNeededLengthIsGiven) {
  const TmpDirEnv tmpdir("/abc/def");  // "/abc/def/": 9 characters, 10 with the terminator
  std::string buffer(20, '#');
  EXPECT_EQ(GetTempPathA(9, buffer.data()), 10u);
  EXPECT_EQ(buffer, std::string(20, '#'));
  EXPECT_EQ(GetTempPathA(0, nullptr), 10u);
  EXPECT_EQ(GetTempPathA(10, buffer.data()), 9u);
  EXPECT_EQ(std::string(buffer.c_str()), "/abc/def/");
}

TEST_F(TempPathTest, TheDirectoryJoinedWithABackslashNameOpens) {
  ScratchDir dir;
  const TmpDirEnv tmpdir(dir.path().c_str());
  const std::string path = temp_path() + "\\" + "Size.sss";  // as the component joins them
  OFSTRUCT info{};
  const HFILE file = OpenFile(path.c_str(), &info, of_create | of_write);
  ASSERT_GT(file, 0);
  EXPECT_EQ(CloseHandle(file_handle(file)), bool_true);
  EXPECT_TRUE(fs::is_regular_file(dir.file("Size.sss")));
}

// A TMPDIR others may write to (TMPDIR=/tmp, a shared drop directory) is no store of the user's
// own: it is used through the private directory of ours under it, as /tmp is. Another user's
// TMPDIR is refused, and said.
TEST_F(TempPathTest, ATmpdirOthersMayWriteToIsUsedThroughAPrivateDirectory) {
  ScratchDir shared;
  fs::permissions(shared.path(), fs::perms::all | fs::perms::sticky_bit);
  const TmpDirEnv tmpdir(shared.path());
  const std::string own = shared.file("twirlix-" + std::to_string(::getuid()));
  EXPECT_EQ(temp_path(), own + "/");
  struct stat info {};
  ASSERT_EQ(::lstat(own.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(TempPathTest, AnotherUsersTmpdirOrASquattedPrivateDirectoryGivesNoneAndSaysWhy) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a directory to another user";
  std::string heard;
  set_why_listener([&](std::string_view why) { heard = why; });
  ScratchDir other;
  ASSERT_EQ(::chown(other.path().c_str(), 65534, 65534), 0);
  {
    const TmpDirEnv tmpdir(other.path());
    EXPECT_EQ(temp_path(), "");
    EXPECT_NE(heard.find("belongs to another user (uid 65534)"), std::string::npos) << heard;
  }
  // Another user made our private directory under a shared TMPDIR first.
  ScratchDir shared;
  fs::permissions(shared.path(), fs::perms::all | fs::perms::sticky_bit);
  const std::string squatted = shared.file("twirlix-" + std::to_string(::getuid()));
  fs::create_directory(squatted);
  ASSERT_EQ(::chown(squatted.c_str(), 65534, 65534), 0);
  heard.clear();
  {
    const TmpDirEnv tmpdir(shared.path());
    EXPECT_EQ(temp_path(), "");
    EXPECT_NE(heard.find(squatted + " belongs to another user"), std::string::npos) << heard;
    EXPECT_NE(heard.find("no picture is stored or read"), std::string::npos) << heard;
  }
  set_why_listener({});
}

// private_temp_dir on a base of the test's own, with what an other user could have put there.
class PrivateTempDirTest : public ::testing::Test {
 protected:
  std::string own_dir() const { return base_.file("twirlix-" + std::to_string(::getuid())); }
  std::optional<std::string> private_dir() const {
    return layer::private_temp_dir(base_.path(), ::getuid());
  }

  ScratchDir base_;
};

TEST_F(PrivateTempDirTest, MakesTheDirectoryWithMode0700) {
  const mode_t old_mask = ::umask(0777);  // the mode must not depend on the umask
  const std::optional<std::string> made = private_dir();
  ::umask(old_mask);
  ASSERT_TRUE(made);
  EXPECT_EQ(*made, own_dir());
  EXPECT_EQ(fs::status(own_dir()).permissions(), fs::perms::owner_all);
  EXPECT_EQ(private_dir(), made) << "and accepts it the next time";
}

TEST_F(PrivateTempDirTest, RefusesADirectoryOthersCanWriteTo) {
  for (const fs::perms open : {fs::perms::others_write, fs::perms::group_write}) {
    fs::create_directory(own_dir());
    fs::permissions(own_dir(), fs::perms::owner_all | open);
    EXPECT_FALSE(private_dir());
    fs::remove(own_dir());
  }
}

TEST_F(PrivateTempDirTest, RefusesASymbolicLinkEvenToAGoodDirectory) {
  fs::create_directory(base_.file("elsewhere"));
  fs::permissions(base_.file("elsewhere"), fs::perms::owner_all);
  fs::create_directory_symlink(base_.file("elsewhere"), own_dir());
  EXPECT_FALSE(private_dir());
}

TEST_F(PrivateTempDirTest, RefusesAFileInPlaceAMissingBaseAndAnotherUsersDirectory) {
  write_file(own_dir(), "");
  EXPECT_FALSE(private_dir());
  EXPECT_FALSE(layer::private_temp_dir(base_.file("missing"), ::getuid()));
  // Made now by us, so not owned by the user it is meant for.
  const uid_t other = ::getuid() + 1;
  EXPECT_FALSE(layer::private_temp_dir(base_.path(), other));
}

}  // namespace
}  // namespace platform::layer_test
