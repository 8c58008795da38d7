// What a store of the stored pair trusts on Windows and under Wine: no name is moved or removed
// through a link (a Unix one under Wine, which Wine's MoveFileExW follows), a journal is followed
// only when it names the store's own staged files and names inside the store, and a held lock is
// waited for a bounded time. Each case once lost or exposed a user's file.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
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

// A journal that another user wrote, or may change, naming the store's own files as ours do:
// whoever wrote it chose what the user's pair becomes. Wine shows a file of another Unix user's
// as owned by S-1-5-7 (Anonymous Logon) and the bits of others as an entry for Everyone; the
// group's bits it does not show (0660 reads as 0600), so a member of the user's group who may
// write in the store is not seen.
TEST_F(WinStoreTrust, AJournalOfAnotherUsersOrOpenToOthersIsSetAsideUnfollowed) {
  if (!wine_unix::under_wine()) GTEST_SKIP() << "another Unix user's file needs Wine";
  const struct {
    const char* name;
    const char* command;  // made of the journal by a Unix command
    const char* heard;
  } cases[] = {
      {"another user's", "chown 1000:1000", "no file of the user's own"},
      {"one others may write", "chmod 0606", "may be written by others"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(store_pair());
    const std::string staged = store_.file(".twirlix-pair\\staged-99-1");
    write_file(staged, std::string("planted"));
    const std::wstring text =
        fs::path(staged).wstring() + L'\t' + fs::path(store_.file("Rastr.rrr")).wstring() + L'\n';
    const std::string journal = store_.file(".twirlix-pair\\journal");
    write_file(journal, std::string(reinterpret_cast<const char*>(text.data()),
                                    text.size() * sizeof(wchar_t)));
    const auto unix_journal = wine_unix::unix_path(fs::path(journal).wstring());
    ASSERT_TRUE(unix_journal);
    ASSERT_TRUE(wine_unix::run(std::string(c.command) + " '" + *unix_journal + "'",
                               fs::path(scratch_.path()).wstring()));
    heard_.clear();
    {
      const platform::PairRead read(store_.path());
      EXPECT_TRUE(read.locked()) << heard_;
    }
    EXPECT_EQ(read_file<std::string>(store_.file("Rastr.rrr")), "new raster");
    EXPECT_FALSE(fs::exists(journal));
    EXPECT_TRUE(heard_.find(c.heard) != std::string::npos) << heard_;
    EXPECT_TRUE(heard_.find("so it was not followed") != std::string::npos) << heard_;
  }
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

// A directory made read-only as no Windows user can make one under Wine: Wine runs as root here,
// and root may write in any directory whatever its mode or Wine's read-only attribute say, so
// the directory is bound over itself read-only (the kernel then refuses every write, root's
// too). Wine reports that refusal as ERROR_ACCESS_DENIED, as Windows does for a store whose
// security lets the user only read (Windows says ERROR_WRITE_PROTECT on a read-only volume); the
// store takes both alike.
class ReadOnlyMount {
 public:
  ReadOnlyMount(const std::string& dir, const std::string& scratch) : scratch_(scratch) {
    const auto unix_dir = wine_unix::unix_path(fs::path(dir).wstring());
    if (!unix_dir) return;
    unix_dir_ = *unix_dir;
    const auto said =
        wine_unix::run("mount --bind '" + unix_dir_ + "' '" + unix_dir_ +
                           "' && mount -o remount,bind,ro '" + unix_dir_ + "' && echo mounted",
                       fs::path(scratch_).wstring());
    mounted_ = said && said->find("mounted") != std::string::npos;
    if (!mounted_ && said) why_ = *said;
  }
  ~ReadOnlyMount() {
    if (mounted_) wine_unix::run("umount '" + unix_dir_ + "'", fs::path(scratch_).wstring());
  }
  ReadOnlyMount(const ReadOnlyMount&) = delete;
  ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;
  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }

 private:
  std::string scratch_;
  std::string unix_dir_;
  std::string why_;
  bool mounted_ = false;
};

std::set<std::string> names_in(const std::string& dir) {
  std::set<std::string> names;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir))
    names.insert(fs::relative(e.path(), dir).string());
  return names;
}

// A store the user can only read, holding a good pair, played nothing: a reader had to make the
// lock file first. It is read as it stands (no one can change it), unless a change was cut off
// in it; a writer stores nothing and says why.
TEST_F(WinStoreTrust, AStoreThatCannotBeWrittenIsReadWithoutItsLock) {
  if (!wine_unix::under_wine()) GTEST_SKIP() << "a read-only mount needs Wine";
  struct Case {
    const char* name;
    bool written_here;  // by a writer of the pair, which leaves the lock in the store's directory
    bool cut_off;       // a change's journal left in it
    bool reads;
  };
  const Case cases[] = {
      {"a store its writers left", true, false, true},
      {"a pair copied in, with no directory of the store's", false, false, true},
      {"a change cut off in it", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const test_support::ScratchDir store;
    if (c.written_here) {
      platform::PairChange change(store.path());
      platform::OFSTRUCT info{};
      for (const char* name : {"Rastr.rrr", "Size.sss"}) {
        const platform::HFILE file = platform::OpenFile((store.file(name)).c_str(), &info,
                                                        platform::of_create | platform::of_write);
        ASSERT_NE(file, platform::hfile_error);
        platform::DWORD done = 0;
        platform::WriteFile(platform::file_handle(file), name, 4, &done, nullptr);
        platform::CloseHandle(platform::file_handle(file));
      }
      ASSERT_TRUE(change.commit()) << heard_;
    } else {
      write_file(store.file("Rastr.rrr"), std::string("Rast"));
      write_file(store.file("Size.sss"), std::string("Size"));
    }
    if (c.cut_off) write_file(store.file(".twirlix-pair\\journal"), std::string("\t\n"));
    const std::set<std::string> before = names_in(store.path());
    heard_.clear();
    {
      const ReadOnlyMount read_only(store.path(), scratch_.path());
      if (!read_only.mounted()) {
        const char* ci = std::getenv("CI");
        if (ci != nullptr && std::string(ci) == "true")
          FAIL() << "cannot mount read-only: " << read_only.why();
        GTEST_SKIP() << "a read-only bind mount needs root: " << read_only.why();
      }
      {
        const platform::PairRead read(store.path());
        EXPECT_EQ(read.locked(), c.reads) << heard_;
        platform::OFSTRUCT info{};
        const platform::HFILE raster =
            platform::OpenFile(store.file("Rastr.rrr").c_str(), &info, platform::of_read);
        EXPECT_NE(raster, platform::hfile_error);
        char text[4] = {};
        platform::DWORD done = 0;
        platform::ReadFile(platform::file_handle(raster), text, 4, &done, nullptr);
        EXPECT_EQ(std::string(text, done), "Rast");
        platform::CloseHandle(platform::file_handle(raster));
      }
      if (!c.reads) {
        EXPECT_TRUE(heard_.find("journal") != std::string::npos) << heard_;
      }
      platform::PairChange change(store.path());
      platform::OFSTRUCT info{};
      const platform::HFILE file = platform::OpenFile(store.file("Rastr.rrr").c_str(), &info,
                                                      platform::of_create | platform::of_write);
      if (file != platform::hfile_error) platform::CloseHandle(platform::file_handle(file));
      EXPECT_FALSE(change.commit());
    }
    EXPECT_EQ(read_file<std::string>(store.file("Rastr.rrr")), "Rast");
    EXPECT_EQ(names_in(store.path()), before) << "a reader leaves nothing behind";
  }
}

}  // namespace
