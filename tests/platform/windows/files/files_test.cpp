// Files on Windows: OpenFile's modes on what may lie at a file's name, a symbolic link in a
// target's place replaced and never written through, the private DACL of a written file (and the
// Unix mode Wine makes of it), buffered writes that replace the file whole at CloseHandle, and a
// reader that keeps the old file while a writer puts a new one in its place.
//
// Where Wine differs from our Linux layer: Wine follows a Unix symbolic link and shows the file it
// leads to (no reparse point), so a link to the user's own file reads as that file, where the
// Linux layer refuses it; a link in a target's place is replaced on both. A private file comes out
// 0640 under Wine, where the Linux layer makes 0600.
#include <gtest/gtest.h>

#include <aclapi.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "platform/win32.h"
#include "platform/windows/tracked_handles.h"
#include "tests/platform/windows/files/wine_unix.h"
#include "tests/support/file_contents.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/test_names.h"

namespace {

namespace fs = std::filesystem;
using platform::HFILE;
using platform::hfile_error;
using platform::UINT;
using test_support::read_file;
using test_support::write_file;

constexpr UINT create_for_writing = platform::of_create | platform::of_write;

HFILE open(const std::string& path, UINT style) {
  platform::OFSTRUCT info{};
  return platform::OpenFile(path.c_str(), &info, style);
}

bool write(HFILE file, const std::string& bytes) {
  platform::DWORD done = 0;
  return platform::WriteFile(platform::file_handle(file), bytes.data(),
                             static_cast<platform::DWORD>(bytes.size()), &done, nullptr) != 0 &&
         done == bytes.size();
}

std::string read_all(HFILE file) {
  std::string seen(1 << 16, '\0');
  platform::DWORD done = 0;
  platform::ReadFile(platform::file_handle(file), seen.data(),
                     static_cast<platform::DWORD>(seen.size()), &done, nullptr);
  return seen.substr(0, done);
}

std::size_t entries(const std::string& dir) {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// A symbolic link at `link` to `target`: the Unix ln under Wine (whose CreateSymbolicLinkW makes
// nothing), CreateSymbolicLinkW on Windows. False when none can be made.
bool make_symlink(const std::string& link, const std::string& target, const std::string& scratch) {
  if (wine_unix::under_wine()) {
    const auto unix_link = wine_unix::unix_path(fs::path(link).wstring());
    const auto unix_target = wine_unix::unix_path(fs::path(target).wstring());
    if (!unix_link || !unix_target) return false;
    wine_unix::run("ln -s '" + *unix_target + "' '" + *unix_link + "'",
                   fs::path(scratch).wstring());
    return ::GetFileAttributesW(fs::path(link).c_str()) != INVALID_FILE_ATTRIBUTES ||
           ::GetLastError() == ERROR_FILE_NOT_FOUND;
  }
  return ::CreateSymbolicLinkW(fs::path(link).c_str(), fs::path(target).c_str(),
                               SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) != 0;
}

class WinFiles : public ::testing::Test {
 protected:
  test_support::ScratchDir dir_;
};

enum class Entry { regular_file, missing, directory, hard_link, device };

struct OpenCase {
  const char* what;
  Entry entry;
  UINT style;
  bool opens;
};

void PrintTo(const OpenCase& c, std::ostream* os) {
  *os << c.what;
}

class WinOpenMode : public WinFiles, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(WinOpenMode, OpensOnlyWhatTheModeAllows) {
  const OpenCase& c = GetParam();
  std::string path = dir_.file("entry");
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
    case Entry::hard_link:
      ASSERT_TRUE(
          ::CreateHardLinkW(fs::path(path).c_str(), fs::path(dir_.file("file")).c_str(), nullptr));
      break;
    case Entry::device:
      path = dir_.file("NUL");  // names the null device in every directory
      break;
  }
  const platform::LiveHandles before = platform::live_handles();
  const HFILE file = open(path, c.style);
  if (!c.opens) {
    EXPECT_EQ(file, HFILE_ERROR);
    EXPECT_EQ(platform::live_handles(), before);
    EXPECT_EQ(read_file<std::string>(dir_.file("file")), "12345");
    return;
  }
  ASSERT_GT(file, 0);
  if (c.style == platform::of_exist) {
    EXPECT_EQ(platform::live_handles(), before) << "the existence test leaves nothing open";
  } else {
    EXPECT_EQ(platform::live_handles().files, before.files + 1);
    EXPECT_TRUE(platform::CloseHandle(platform::file_handle(file)));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, WinOpenMode,
    ::testing::Values(
        OpenCase{"exist_file", Entry::regular_file, platform::of_exist, true},
        OpenCase{"exist_missing", Entry::missing, platform::of_exist, false},
        OpenCase{"exist_directory", Entry::directory, platform::of_exist, false},
        OpenCase{"exist_hard_link", Entry::hard_link, platform::of_exist, false},
        OpenCase{"exist_device", Entry::device, platform::of_exist, false},
        OpenCase{"read_file", Entry::regular_file, platform::of_read, true},
        OpenCase{"read_missing", Entry::missing, platform::of_read, false},
        OpenCase{"read_directory", Entry::directory, platform::of_read, false},
        OpenCase{"read_hard_link", Entry::hard_link, platform::of_read, false},
        OpenCase{"read_device", Entry::device, platform::of_read, false},
        OpenCase{"create_new", Entry::missing, create_for_writing, true},
        OpenCase{"create_over_file", Entry::regular_file, create_for_writing, true},
        OpenCase{"create_over_directory", Entry::directory, create_for_writing, false},
        OpenCase{"create_over_hard_link", Entry::hard_link, create_for_writing, false},
        OpenCase{"create_over_device", Entry::device, create_for_writing, false},
        OpenCase{"unknown_style", Entry::regular_file, 0x0200, false}),
    twirlix_test::NameFromPrintTo());

// A symbolic link at the raster's name once had its target overwritten by the store.
TEST_F(WinFiles, ASymbolicLinkInATargetsPlaceIsReplacedNeverWrittenThrough) {
  write_file(dir_.file("precious"), "precious");
  if (!make_symlink(dir_.file("Rastr.rrr"), dir_.file("precious"), dir_.path()))
    GTEST_SKIP() << "no symbolic link can be made here (Windows without the privilege)";
  const HFILE file = open(dir_.file("Rastr.rrr"), create_for_writing);
  ASSERT_GT(file, 0);
  EXPECT_TRUE(write(file, "new picture"));
  EXPECT_TRUE(platform::CloseHandle(platform::file_handle(file)));
  EXPECT_EQ(read_file<std::string>(dir_.file("precious")), "precious");
  EXPECT_EQ(read_file<std::string>(dir_.file("Rastr.rrr")), "new picture");
  EXPECT_FALSE(fs::is_symlink(dir_.file("Rastr.rrr")));
  if (wine_unix::under_wine()) {
    const auto unix_name = wine_unix::unix_path(fs::path(dir_.file("Rastr.rrr")).wstring());
    ASSERT_TRUE(unix_name);
    EXPECT_EQ(wine_unix::run("test -L '" + *unix_name + "' && echo link || echo file",
                             fs::path(dir_.path()).wstring()),
              "file\n")
        << "the link itself was replaced";
  }
}

TEST_F(WinFiles, AWrittenFileIsTheUsersAlone) {
  const HFILE file = open(dir_.file("Size.sss"), create_for_writing);
  ASSERT_GT(file, 0);
  ASSERT_TRUE(platform::CloseHandle(platform::file_handle(file)));

  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_EQ(::GetNamedSecurityInfoW(fs::path(dir_.file("Size.sss")).c_str(), SE_FILE_OBJECT,
                                    DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                                    &descriptor),
            static_cast<DWORD>(ERROR_SUCCESS));
  ASSERT_NE(dacl, nullptr);
  HANDLE token = nullptr;
  ASSERT_TRUE(::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token));
  char user[256];
  DWORD length = sizeof(user);
  ASSERT_TRUE(::GetTokenInformation(token, TokenUser, user, length, &length));
  ::CloseHandle(token);
  const PSID user_sid = reinterpret_cast<TOKEN_USER*>(user)->User.Sid;
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID system = nullptr;
  ASSERT_TRUE(
      ::AllocateAndInitializeSid(&nt, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0, &system));
  // Wine keeps no DACL it is given: it reads one back from the Unix mode, with SYSTEM beside the
  // owner (and Everyone, when others may read). Windows gives back the one entry we wrote.
  int users = 0;
  for (WORD i = 0; i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    ASSERT_TRUE(::GetAce(dacl, i, &ace));
    ASSERT_EQ(static_cast<ACE_HEADER*>(ace)->AceType, ACCESS_ALLOWED_ACE_TYPE);
    const PSID sid = &static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart;
    if (::EqualSid(sid, user_sid))
      ++users;
    else
      EXPECT_TRUE(wine_unix::under_wine() && ::EqualSid(sid, system)) << "entry " << i;
  }
  EXPECT_EQ(users, 1);
  ::FreeSid(system);
  ::LocalFree(descriptor);

  if (wine_unix::under_wine()) {
    const auto unix_name = wine_unix::unix_path(fs::path(dir_.file("Size.sss")).wstring());
    ASSERT_TRUE(unix_name);
    // Wine gives the group the owner's bits without write, whatever the DACL says; nobody else
    // gets any.
    EXPECT_EQ(wine_unix::run("stat -c %a '" + *unix_name + "'", fs::path(dir_.path()).wstring()),
              "640\n");
  }
}

TEST_F(WinFiles, WritesReachTheFileWholeWhenItIsClosed) {
  const std::string path = dir_.file("Rastr.rrr");
  write_file(path, "old");
  const HFILE file = open(path, create_for_writing);
  ASSERT_GT(file, 0);
  std::string expected;
  for (int i = 0; i < 100000; ++i) {  // well past one buffer, one byte a call
    const std::string byte(1, static_cast<char>(i % 251));
    ASSERT_TRUE(write(file, byte));
    expected += byte;
  }
  const std::string large(200000, 'L');
  EXPECT_TRUE(write(file, large));
  expected += large;
  EXPECT_EQ(read_file<std::string>(path), "old") << "nothing reaches the file before close";
  EXPECT_TRUE(platform::CloseHandle(platform::file_handle(file)));
  EXPECT_EQ(read_file<std::string>(path), expected);
  EXPECT_FALSE(platform::CloseHandle(platform::file_handle(file))) << "closed already";
  EXPECT_EQ(entries(dir_.path()), 1u) << "no temporary file is left";
}

// Wine refuses to rename over a file a reader holds open, whatever the reader shares; the writer
// then replaces it with ReplaceFileW, which the reader's sharing of deleting allows.
TEST_F(WinFiles, AReaderKeepsTheOldFileWhileAWriterPutsANewOneInItsPlace) {
  const std::string path = dir_.file("Rastr.rrr");
  write_file(path, "old picture");
  const HFILE reader = open(path, platform::of_read);
  ASSERT_GT(reader, 0);
  const HFILE writer = open(path, create_for_writing);
  ASSERT_GT(writer, 0);
  EXPECT_TRUE(write(writer, "new picture, longer"));
  EXPECT_TRUE(platform::CloseHandle(platform::file_handle(writer)));
  EXPECT_EQ(read_all(reader), "old picture");
  EXPECT_TRUE(platform::CloseHandle(platform::file_handle(reader)));
  EXPECT_EQ(read_file<std::string>(path), "new picture, longer");
  EXPECT_EQ(entries(dir_.path()), 1u);
}

TEST_F(WinFiles, AFileNeverClosedLeavesTheOldOneAndTwoWritersEachLeaveAWholeFile) {
  const std::string path = dir_.file("Size.sss");
  write_file(path, "oooo");
  const HFILE first = open(path, create_for_writing);
  const HFILE second = open(path, create_for_writing);
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  EXPECT_TRUE(write(first, std::string(100000, 'a')));
  EXPECT_TRUE(write(second, std::string(70000, 'b')));
  EXPECT_EQ(read_file<std::string>(path), "oooo");
  EXPECT_TRUE(platform::CloseHandle(platform::file_handle(second)));
  EXPECT_EQ(read_file<std::string>(path), std::string(70000, 'b'));
  EXPECT_TRUE(platform::CloseHandle(platform::file_handle(first)));
  EXPECT_EQ(read_file<std::string>(path), std::string(100000, 'a'));
  EXPECT_EQ(entries(dir_.path()), 1u);
}

TEST_F(WinFiles, APathMayHold127CharactersNotMore) {
  const std::string base = dir_.path() + "\\";
  ASSERT_LT(base.size(), 127u);
  const std::string longest = base + std::string(127 - base.size(), 'n');
  const HFILE file = open(longest, create_for_writing);
  EXPECT_GT(file, 0);
  EXPECT_TRUE(platform::CloseHandle(platform::file_handle(file)));
  EXPECT_EQ(open(longest + "n", create_for_writing), HFILE_ERROR);
  EXPECT_EQ(open(std::string(), create_for_writing), HFILE_ERROR);
  EXPECT_EQ(platform::OpenFile(nullptr, nullptr, platform::of_exist), HFILE_ERROR);
}

}  // namespace
