// What a store of the stored pair trusts and how long it waits: a record of a change is followed
// only when it is the user's own private file naming the store's own files, no name is reached
// through a link, a broken lock file is repaired, a held lock is waited for a bounded time, a
// store that cannot be written still gives its pair, and a reader clears what dead writers left.
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/layer/files/pair_journal.h"
#include "platform/stored_pair.h"
#include "platform/why_report.h"
#include "tests/platform/layer/test_support.h"
#include "tests/support/file_contents.h"
#include "tests/support/scratch_dir.h"

namespace platform::layer_test {
namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::write_file;

const std::string journal = ".twirlix-pair.journal";
const std::string lock_file = ".twirlix-pair.lock";

// Collects what the store reports while it lives.
class HeardWhy {
 public:
  HeardWhy() {
    set_why_listener([this](std::string_view why) { heard_.emplace_back(why); });
  }
  ~HeardWhy() { set_why_listener({}); }
  bool heard(std::string_view part) const {
    return std::any_of(heard_.begin(), heard_.end(),
                       [&](const std::string& why) { return why.find(part) != std::string::npos; });
  }
  std::string all() const {
    std::string text;
    for (const std::string& why : heard_) text += why + "\n";
    return text;
  }

 private:
  std::vector<std::string> heard_;
};

class StoreTrust : public ::testing::Test {
 public:
  void SetUp() override {
    write_file(store.file("Rastr.rrr"), std::string("old raster"));
    write_file(store.file("Size.sss"), std::string("old size"));
    write_file(outside.file("victim.txt"), std::string("the user's own"));
    write_file(outside.file("planted.txt"), std::string("planted"));
  }
  std::string root() const { return store.path() + "/"; }
  bool create(const std::string& name, const std::string& text) {
    OFSTRUCT info{};
    const HFILE file = OpenFile((root() + name).c_str(), &info, of_create | of_write);
    if (file == hfile_error) return false;
    DWORD done = 0;
    WriteFile(file_handle(file), text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
    return CloseHandle(file_handle(file)) != 0;
  }
  // A whole change of both files; whether it was made.
  bool store_pair(const std::string& raster, const std::string& size) {
    PairChange change(root());
    return create("Rastr.rrr", raster) && create("Size.sss", size) && change.commit();
  }
  std::vector<std::string> names() const {
    std::vector<std::string> all;
    for (const fs::directory_entry& e : fs::directory_iterator(store.path()))
      all.push_back(e.path().filename().string());
    std::sort(all.begin(), all.end());
    return all;
  }
  void expect_outside_untouched() const {
    EXPECT_EQ(read_file<std::string>(outside.file("victim.txt")), "the user's own");
    EXPECT_EQ(read_file<std::string>(outside.file("planted.txt")), "planted");
  }
  std::string good_record(const std::string& target) const {
    return layer::journal_text({{target, ".twirlix-pair.stage-PLANTD", ".twirlix-pair.old-0"}});
  }

  test_support::ScratchDir store;
  test_support::ScratchDir outside;
};

// Every kind of record but a good one is renamed aside, never followed, and said; the store then
// works as before and nothing outside it changes.
TEST_F(StoreTrust, ARecordThatCannotBeTrustedIsSetAsideAndNeverFollowed) {
  struct Case {
    const char* what;
    std::function<void(StoreTrust&)> plant;
  };
  const auto text = [](std::string body, mode_t mode = 0600) {
    return [body, mode](StoreTrust& t) {
      write_file(t.store.file(journal), body);
      ::chmod(t.store.file(journal).c_str(), mode);
    };
  };
  const std::string magic = "twirlix pair change 1\n";
  const Case cases[] = {
      {"garbage", text("garbage\x01\x02")},
      {"empty", text("")},
      {"cut short", text(magic + "Rastr.rrr")},
      {"mode 0644", text(layer::journal_text({{"Rastr.rrr", ".twirlix-pair.stage-a", ""}}), 0644)},
      {"a FIFO", [](StoreTrust& t) { ::mkfifo(t.store.file(journal).c_str(), 0600); }},
      {"a directory", [](StoreTrust& t) { fs::create_directory(t.store.file(journal)); }},
      {"a link to a record elsewhere",
       [](StoreTrust& t) {
         write_file(t.outside.file("record"), t.good_record("Rastr.rrr"));
         ::chmod(t.outside.file("record").c_str(), 0600);
         fs::create_symlink(t.outside.file("record"), t.store.file(journal));
       }},
      {"a second name of a record",
       [](StoreTrust& t) {
         write_file(t.outside.file("record"), t.good_record("Rastr.rrr"));
         ::chmod(t.outside.file("record").c_str(), 0600);
         ::link(t.outside.file("record").c_str(), t.store.file(journal).c_str());
       }},
      {"a target through a linked sub-folder",
       [](StoreTrust& t) {
         fs::create_directory_symlink(t.outside.path(), t.store.file("sub"));
         write_file(t.store.file(".twirlix-pair.old-0"), std::string("planted"));
         write_file(t.store.file(journal), t.good_record("sub/victim.txt"));
         ::chmod(t.store.file(journal).c_str(), 0600);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(store.file("sub"));
    c.plant(*this);
    const HeardWhy why;
    { const PairRead read(root()); }
    EXPECT_TRUE(why.heard("set aside as .twirlix-pair.set-aside-")) << why.all();
    EXPECT_FALSE(fs::exists(fs::symlink_status(store.file(journal))));
    EXPECT_EQ(read_file<std::string>(store.file("Rastr.rrr")), "old raster");
    expect_outside_untouched();
    EXPECT_TRUE(store_pair("new raster", "new size"));
    EXPECT_EQ(read_file<std::string>(store.file("Rastr.rrr")), "new raster");
    for (const std::string& name : names())
      if (name.starts_with(".twirlix-pair.set-aside-")) fs::remove_all(store.file(name));
    write_file(store.file("Rastr.rrr"), std::string("old raster"));
  }
}

TEST_F(StoreTrust, AGoodRecordOfTheUsersOwnIsStillRolledBack) {
  write_file(store.file(".twirlix-pair.old-0"), std::string("older raster"));
  write_file(store.file(journal), good_record("Rastr.rrr"));
  ::chmod(store.file(journal).c_str(), 0600);
  { const PairRead read(root()); }
  EXPECT_EQ(read_file<std::string>(store.file("Rastr.rrr")), "older raster");
  EXPECT_EQ(names(), (std::vector<std::string>{"Rastr.rrr", "Size.sss"}));
}

// A name whose sub-folder is a link elsewhere: nothing is written there, and the pair stays.
TEST_F(StoreTrust, ASubFolderThatIsALinkIsNeverWrittenThrough) {
  fs::create_directory_symlink(outside.path(), store.file("sub"));
  {
    PairChange change(root());
    EXPECT_FALSE(create("sub/Rastr.rrr", "leaked"));
    EXPECT_FALSE(create("sub/victim.txt", "leaked"));
    change.commit();
  }
  expect_outside_untouched();
  EXPECT_FALSE(fs::exists(outside.file("Rastr.rrr")));
  {
    const PairRead read(root());
    OFSTRUCT info{};
    EXPECT_EQ(OpenFile((root() + "sub\\victim.txt").c_str(), &info, of_read), hfile_error)
        << "nor read through";
  }
  fs::remove(store.file("sub"));
  fs::create_directory(store.file("sub"));
  {
    PairChange change(root());
    EXPECT_TRUE(create("sub/Rastr.rrr", "inside"));
    EXPECT_TRUE(change.commit());
  }
  EXPECT_EQ(read_file<std::string>(store.file("sub/Rastr.rrr")), "inside") << "a real sub-folder";
}

TEST_F(StoreTrust, ABrokenLockFileOfTheUsersOwnIsRepaired) {
  struct Case {
    const char* what;
    std::function<void(StoreTrust&)> plant;
  };
  const auto lock_with_mode = [](mode_t mode) {
    return [mode](StoreTrust& t) {
      write_file(t.store.file(lock_file), std::string());
      ::chmod(t.store.file(lock_file).c_str(), mode);
    };
  };
  const Case cases[] = {
      {"a link to the user's file",
       [](StoreTrust& t) {
         fs::create_symlink(t.outside.file("victim.txt"), t.store.file(lock_file));
       }},
      {"a FIFO", [](StoreTrust& t) { ::mkfifo(t.store.file(lock_file).c_str(), 0600); }},
      {"a directory", [](StoreTrust& t) { fs::create_directory(t.store.file(lock_file)); }},
      {"mode 000", lock_with_mode(0)},
      {"a stale 0400 one", lock_with_mode(0400)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.plant(*this);
    EXPECT_TRUE(store_pair("new raster", "new size"));
    EXPECT_EQ(names(), (std::vector<std::string>{"Rastr.rrr", "Size.sss"}));
    expect_outside_untouched();
  }
}

uid_t nobody() {
  const passwd* user = ::getpwnam("nobody");
  return user != nullptr ? user->pw_uid : 65534;
}

TEST_F(StoreTrust, AnotherUsersLockFileIsLeftAloneAndSaid) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
  write_file(store.file(lock_file), std::string());
  ASSERT_EQ(::chown(store.file(lock_file).c_str(), nobody(), nobody()), 0);
  const HeardWhy why;
  EXPECT_FALSE(store_pair("new raster", "new size"));
  EXPECT_TRUE(why.heard("another user's")) << why.all();
  EXPECT_EQ(read_file<std::string>(store.file("Rastr.rrr")), "old raster");
  EXPECT_TRUE(fs::exists(store.file(lock_file)));
}

// A holder of the lock that stopped (a debugger, SIGSTOP, a closed laptop lid) is waited for
// only so long: the reader finds no pair, the writer stores nothing, and both say why.
TEST_F(StoreTrust, AStoppedHolderOfTheLockIsWaitedForABoundedTime) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    const int fd = ::open(store.file(lock_file).c_str(), O_RDWR | O_CREAT, 0600);
    ::flock(fd, LOCK_EX);
    ::write(ready[1], "x", 1);
    ::raise(SIGSTOP);
    ::_exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  const HeardWhy why;
  const auto started = std::chrono::steady_clock::now();
  {
    const PairRead read(root());
    EXPECT_FALSE(read.locked());
  }
  EXPECT_FALSE(store_pair("new raster", "new size"));
  const auto waited = std::chrono::steady_clock::now() - started;
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  EXPECT_LT(waited, std::chrono::seconds(10));
  EXPECT_TRUE(why.heard("no stored pair was read: another program has held the lock")) << why.all();
  EXPECT_TRUE(why.heard("nothing was stored: another program has held the lock")) << why.all();
  EXPECT_EQ(read_file<std::string>(store.file("Rastr.rrr")), "old raster");
  EXPECT_TRUE(store_pair("new raster", "new size")) << "once the holder is gone";
}

// Staging takes no lock: a writer that is slow between its files' creation and its commit (a
// capture on a slow server) holds no reader up.
TEST_F(StoreTrust, AChangeStagesWithoutTheLockAndReadersGoOnMeanwhile) {
  PairChange change(root());
  ASSERT_TRUE(create("Rastr.rrr", "new raster"));
  ASSERT_TRUE(create("Size.sss", "new size"));
  const auto started = std::chrono::steady_clock::now();
  {
    const PairRead read(root());
    EXPECT_TRUE(read.locked());
  }
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(500));
  EXPECT_EQ(read_file<std::string>(store.file("Rastr.rrr")), "old raster");
  EXPECT_TRUE(change.commit()) << "the reader's clearing left the live change's files alone";
  EXPECT_EQ(read_file<std::string>(store.file("Rastr.rrr")), "new raster");
  EXPECT_EQ(read_file<std::string>(store.file("Size.sss")), "new size");
}

// What writers killed before their commit left (staged and old files) goes with the next reader,
// and the reader leaves no lock file behind.
TEST_F(StoreTrust, AReaderAfterAKilledWriterLeavesNothingBehind) {
  write_file(store.file(".twirlix-pair.stage-DEADaa"), std::string("a whole raster"));
  write_file(store.file(".twirlix-pair.old-1"), std::string("an old one"));
  { const PairRead read(root()); }
  EXPECT_EQ(names(), (std::vector<std::string>{"Rastr.rrr", "Size.sss"}));
  { const PairRead read(root()); }
  EXPECT_EQ(names(), (std::vector<std::string>{"Rastr.rrr", "Size.sss"}));
}

// Runs `body` as the user nobody in a child; its exit status.
int as_nobody(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgid(nobody()) != 0 || ::setuid(nobody()) != 0) ::_exit(99);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

TEST_F(StoreTrust, AStoreThatCannotBeWrittenStillGivesItsPair) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a reader as another user";
  for (const std::string& name : {std::string(), std::string("Rastr.rrr"), std::string("Size.sss")})
    ASSERT_EQ(::chown((store.path() + "/" + name).c_str(), nobody(), nobody()), 0);
  ASSERT_EQ(::chmod(store.path().c_str(), 0500), 0);
  // The scratch directory's parent must let nobody through. Only the search bits are added: the
  // parent may be /tmp itself, whose mode (1777) every other user's program depends on.
  const std::string parent = fs::path(store.path()).parent_path().string();
  struct stat parent_status {};
  if (::stat(parent.c_str(), &parent_status) == 0 && (parent_status.st_mode & S_IXOTH) == 0)
    ::chmod(parent.c_str(), (parent_status.st_mode & 07777) | S_IXGRP | S_IXOTH);
  const std::string dir = root();
  const int status = as_nobody([&] {
    const PairRead read(dir);
    if (!read.locked()) return 1;
    OFSTRUCT info{};
    return OpenFile((dir + "Rastr.rrr").c_str(), &info, of_read) == hfile_error ? 2 : 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(names(), (std::vector<std::string>{"Rastr.rrr", "Size.sss"}));
  ::chmod(store.path().c_str(), 0700);
}

}  // namespace
}  // namespace platform::layer_test
