// What a store of the stored pair trusts on Windows and under Wine: no name is moved or removed
// through a link (a Unix one under Wine, which Wine's MoveFileExW follows), a journal is followed
// only when it names the store's own staged files and names inside the store, and a held lock is
// waited for a bounded time. Each case once lost or exposed a user's file.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/stored_pair.h"
#include "platform/why_report.h"
#include "platform/win32.h"
#include "tests/platform/windows/files/wine_unix.h"
#include "tests/support/file_contents.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::write_file;

class WinStoreTrust : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(outside_.file("victim.txt"), std::string("the user's own"));
    write_file(outside_.file("planted.txt"), std::string("planted"));
    platform::set_why_listener([this](std::string_view why) { heard_ += std::string(why) + "\n"; });
  }
  void TearDown() override { platform::set_why_listener({}); }

  // A Unix symbolic link, as another program of the user's (or a planted one) would make it.
  bool unix_link(const std::string& to, const std::string& at) {
    const auto unix_to = wine_unix::unix_path(fs::path(to).wstring());
    const auto unix_at = wine_unix::unix_path(fs::path(at).wstring());
    return unix_to && unix_at &&
           wine_unix::run("ln -s '" + *unix_to + "' '" + *unix_at + "'",
                          fs::path(scratch_.path()).wstring())
               .has_value() &&
           fs::exists(fs::symlink_status(at));
  }
  bool create(const std::string& name, const std::string& text) {
    platform::OFSTRUCT info{};
    const platform::HFILE file = platform::OpenFile((store_.path() + "\\" + name).c_str(), &info,
                                                    platform::of_create | platform::of_write);
    if (file == platform::hfile_error) return false;
    platform::DWORD done = 0;
    platform::WriteFile(platform::file_handle(file), text.data(),
                        static_cast<platform::DWORD>(text.size()), &done, nullptr);
    return platform::CloseHandle(platform::file_handle(file)) != 0;
  }
  bool store_pair(const std::string& raster_name = "Rastr.rrr") {
    platform::PairChange change(store_.path());
    const bool raster = create(raster_name, "new raster");
    const bool size = create("Size.sss", "new size");
    return raster && size && change.commit();
  }
  void expect_outside_untouched() {
    ASSERT_TRUE(fs::exists(outside_.file("victim.txt")));
    EXPECT_EQ(read_file<std::string>(outside_.file("victim.txt")), "the user's own");
    ASSERT_TRUE(fs::exists(outside_.file("planted.txt")));
    EXPECT_EQ(read_file<std::string>(outside_.file("planted.txt")), "planted");
  }

  test_support::ScratchDir scratch_;
  test_support::ScratchDir store_;
  test_support::ScratchDir outside_;
  std::string heard_;
};

// Wine resolved the link in MoveFileExW: the user's file was moved into the store's directory as
// the old raster, and removed with it.
TEST_F(WinStoreTrust, ALinkInThePairsPlaceNeverMovesWhatItLeadsTo) {
  if (!wine_unix::under_wine()) GTEST_SKIP() << "a Unix link needs Wine";
  ASSERT_TRUE(unix_link(outside_.file("victim.txt"), store_.file("Rastr.rrr")));
  EXPECT_FALSE(store_pair());
  expect_outside_untouched();
  platform::OFSTRUCT info{};
  EXPECT_EQ(platform::OpenFile(store_.file("Rastr.rrr").c_str(), &info, platform::of_read),
            platform::hfile_error)
      << "a reader does not read through it either";
}

TEST_F(WinStoreTrust, ASubFolderThatIsALinkIsNeverWrittenThrough) {
  if (!wine_unix::under_wine()) GTEST_SKIP() << "a Unix link needs Wine";
  ASSERT_TRUE(unix_link(outside_.path(), store_.file("sub")));
  EXPECT_FALSE(store_pair("sub\\victim.txt"));
  expect_outside_untouched();
  EXPECT_TRUE(heard_.find("no name inside the store") != std::string::npos) << heard_;
  const auto unix_sub = wine_unix::unix_path(fs::path(store_.file("sub")).wstring());
  ASSERT_TRUE(unix_sub);
  ASSERT_TRUE(wine_unix::run("rm '" + *unix_sub + "' && mkdir '" + *unix_sub + "'",
                             fs::path(scratch_.path()).wstring()));
  EXPECT_TRUE(store_pair("sub\\Rastr.rrr")) << heard_;
  EXPECT_EQ(read_file<std::string>(store_.file("sub\\Rastr.rrr")), "new raster");
}

// A journal planted in the store's directory, naming files elsewhere: the next reader replaced
// the victim with the planted file.
TEST_F(WinStoreTrust, AJournalNamingFilesOutsideTheStoreIsSetAsideUnfollowed) {
  ASSERT_TRUE(store_pair());
  const std::wstring journal = fs::path(outside_.file("planted.txt")).wstring() + L'\t' +
                               fs::path(outside_.file("victim.txt")).wstring() + L'\n';
  write_file(
      store_.file(".twirlix-pair\\journal"),
      std::string(reinterpret_cast<const char*>(journal.data()), journal.size() * sizeof(wchar_t)));
  {
    const platform::PairRead read(store_.path());
    EXPECT_TRUE(read.locked()) << heard_;
  }
  expect_outside_untouched();
  EXPECT_FALSE(fs::exists(store_.file(".twirlix-pair\\journal")));
  EXPECT_TRUE(fs::exists(store_.file(".twirlix-pair\\set-aside-0")));
  EXPECT_TRUE(heard_.find("so it was not followed") != std::string::npos) << heard_;
  EXPECT_EQ(read_file<std::string>(store_.file("Rastr.rrr")), "new raster");
}

// A writer killed before its commit left a staged copy of a whole raster until the next write.
TEST_F(WinStoreTrust, AReaderAfterAKilledWriterLeavesNothingBehind) {
  ASSERT_TRUE(store_pair());
  write_file(store_.file(".twirlix-pair\\staged-7"), std::string("a whole raster"));
  write_file(store_.file(".twirlix-pair\\old-1"), std::string("an old one"));
  { const platform::PairRead read(store_.path()); }
  EXPECT_FALSE(fs::exists(store_.file(".twirlix-pair\\staged-7")));
  EXPECT_FALSE(fs::exists(store_.file(".twirlix-pair\\old-1")));
  EXPECT_EQ(read_file<std::string>(store_.file("Rastr.rrr")), "new raster");
}

std::wstring writer_program() {
  wchar_t self[MAX_PATH];
  const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  return (fs::path(std::wstring(self, length)).parent_path() / L"pair_writer.exe").wstring();
}

// A writer that stopped while it holds the lock kept every other program waiting for ever.
// Nothing of the change that gave up is left in the store.
TEST_F(WinStoreTrust, AHeldLockIsWaitedForABoundedTimeAndSaid) {
  const std::string mark = scratch_.file("held");
  std::wstring line = L"\"" + writer_program() + L"\" \"" + fs::path(store_.path()).wstring() +
                      L"\" hold \"" + fs::path(mark).wstring() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION holder{};
  ASSERT_TRUE(::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &holder));
  for (int i = 0; i < 1000 && !fs::exists(mark); ++i) ::Sleep(10);
  ASSERT_TRUE(fs::exists(mark));
  // Staging takes no lock: a writer whose capture is slow holds no one up, and is held up by
  // no one until it puts its files in place.
  auto started = std::chrono::steady_clock::now();
  bool stored = true;
  {
    platform::PairChange change(store_.path());
    EXPECT_TRUE(create("Rastr.rrr", "new raster"));
    EXPECT_TRUE(create("Size.sss", "new size"));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1000));
    stored = change.commit();
  }
  EXPECT_FALSE(stored);
  EXPECT_TRUE(heard_.find("for longer than 2000 ms") != std::string::npos) << heard_;
  heard_.clear();
  started = std::chrono::steady_clock::now();
  bool locked = true;
  {
    const platform::PairRead read(store_.path());
    locked = read.locked();
  }
  const auto waited = std::chrono::steady_clock::now() - started;
  ::TerminateProcess(holder.hProcess, 9);
  ::WaitForSingleObject(holder.hProcess, 10000);
  ::CloseHandle(holder.hProcess);
  ::CloseHandle(holder.hThread);
  EXPECT_FALSE(locked);
  EXPECT_LT(waited, std::chrono::seconds(8));
  EXPECT_TRUE(heard_.find("for longer than 2000 ms") != std::string::npos) << heard_;
  EXPECT_TRUE(store_pair()) << "once the holder is gone: " << heard_;
  EXPECT_EQ(read_file<std::string>(store_.file("Rastr.rrr")), "new raster");
  std::size_t left = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(store_.file(".twirlix-pair")))
    left += e.path().filename() != "lock" ? 1u : 0u;
  EXPECT_EQ(left, 0u);
}

}  // namespace
