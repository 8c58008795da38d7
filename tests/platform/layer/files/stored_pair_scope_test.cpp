// The stored pair's change and reading scopes over our files: what a change stages stays out of
// place until it is made, a change not made leaves nothing, the store's own names open no file,
// and a change cut off after its record was placed is rolled back by the next reader.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/layer/files/pair_journal.h"
#include "platform/layer/files/pair_staging.h"
#include "platform/stored_pair.h"
#include "tests/platform/layer/test_support.h"
#include "tests/support/file_contents.h"
#include "tests/support/scratch_dir.h"

namespace platform::layer_test {
namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::write_file;

// Files are made through plain OpenFile calls that mention no change. Whether they are staged or
// put in place depends on a PairChange being alive for the same directory.
class StoredPairScope : public ::testing::Test {
 protected:
  // Ends with a slash, and the callers add a backslash before the name, so the layer gets both in
  // a row and must take them as one separator.
  std::string store() const { return dir.path() + "/"; }
  void create(const std::string& name, const std::string& text) {
    OFSTRUCT info{};
    const HFILE file = OpenFile((store() + "\\" + name).c_str(), &info, of_create | of_write);
    // A failure here leaves only this helper. The test that called it goes on, so its later checks
    // fail too.
    ASSERT_NE(file, hfile_error);
    DWORD done = 0;
    WriteFile(file_handle(file), text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
    EXPECT_TRUE(CloseHandle(file_handle(file)));
  }
  std::vector<std::string> names() const {
    std::vector<std::string> all;
    for (const fs::directory_entry& e : fs::directory_iterator(dir.path()))
      all.push_back(e.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted before they are compared.
    // Hidden names are listed too, which is how leftovers of the store show.
    std::sort(all.begin(), all.end());
    return all;
  }

  test_support::ScratchDir dir;
};

TEST_F(StoredPairScope, StagedFilesGoInPlaceTogetherOnlyWhenTheChangeIsMade) {
  write_file(dir.file("a"), std::string("old a"));
  {
    PairChange change(store());
    EXPECT_FALSE(change.locked()) << "staging takes no lock";
    create("a", "new a");
    create("b", "new b");
    EXPECT_EQ(read_file<std::string>(dir.file("a")), "old a") << "staged, not in place";
    EXPECT_FALSE(fs::exists(dir.file("b")));
    EXPECT_TRUE(change.commit());
  }
  EXPECT_EQ(read_file<std::string>(dir.file("a")), "new a");
  EXPECT_EQ(read_file<std::string>(dir.file("b")), "new b");
  EXPECT_EQ(names(), (std::vector<std::string>{"a", "b"})) << "nothing of the store's own left";
  struct stat info {};
  ASSERT_EQ(::stat(dir.file("a").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(info.st_nlink, 1u);

  {
    PairChange change(store());
    create("a", "lost a");
  }  // not made
  EXPECT_EQ(read_file<std::string>(dir.file("a")), "new a");
  EXPECT_EQ(names(), (std::vector<std::string>{"a", "b"}));
}

// A large staged file starts going to the disk while it is written, a few MiB at a time: written
// in fields of odd sizes across several of those steps, it arrives whole and in order.
TEST_F(StoredPairScope, ALargeStagedFileArrivesWholeAcrossItsWritingBack) {
  std::string text(17 * 1024 * 1024 + 7, '\0');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i * 131 + i / 4099);
  {
    PairChange change(store());
    OFSTRUCT info{};
    const HFILE file = OpenFile((store() + "\\big").c_str(), &info, of_create | of_write);
    ASSERT_NE(file, hfile_error);
    for (std::size_t at = 0, field = 1; at < text.size(); at += field, field = field % 70001 + 3) {
      field = std::min(field, text.size() - at);
      DWORD done = 0;
      ASSERT_TRUE(WriteFile(file_handle(file), text.data() + at, static_cast<DWORD>(field), &done,
                            nullptr));
    }
    EXPECT_TRUE(CloseHandle(file_handle(file)));
    EXPECT_TRUE(change.commit());
  }
  EXPECT_TRUE(read_file<std::string>(dir.file("big")) == text);
}

TEST_F(StoredPairScope, TheStoresOwnNamesOpenNoFile) {
  // The lock, the record and a kept old file. Each name is free in the new directory, so a refused
  // creation comes from the name and not from something in the way.
  for (const char* name : {".twirlix-pair.lock", ".twirlix-pair.journal", ".twirlix-pair.old-0"}) {
    SCOPED_TRACE(name);
    OFSTRUCT info{};
    EXPECT_EQ(OpenFile((store() + "\\" + name).c_str(), &info, of_create | of_write), hfile_error);
    EXPECT_EQ(OpenFile((store() + "\\" + name).c_str(), &info, of_exist), hfile_error);
  }
}

// A writer that died after placing its record and one rename: the raster is new, the size old,
// the old raster kept under its second name. A reader rolls it back before it looks.
TEST_F(StoredPairScope, AChangeCutOffAfterItsRecordIsRolledBackByTheNextReader) {
  write_file(dir.file("Rastr.rrr"), std::string("old raster"));
  write_file(dir.file("Size.sss"), std::string("old size"));
  ASSERT_EQ(::link(dir.file("Rastr.rrr").c_str(), dir.file(".twirlix-pair.old-0").c_str()), 0);
  ASSERT_EQ(::link(dir.file("Size.sss").c_str(), dir.file(".twirlix-pair.old-1").c_str()), 0);
  write_file(dir.file(".twirlix-pair.stage-NEWRAS"), std::string("new raster"));
  fs::rename(dir.file(".twirlix-pair.stage-NEWRAS"), dir.file("Rastr.rrr"));
  write_file(dir.file(".twirlix-pair.stage-NEWSIZ"), std::string("new size"));
  const std::vector<layer::JournalEntry> entries{
      {"Rastr.rrr", ".twirlix-pair.stage-NEWRAS", ".twirlix-pair.old-0"},
      {"Size.sss", ".twirlix-pair.stage-NEWSIZ", ".twirlix-pair.old-1"}};
  write_file(dir.file(".twirlix-pair.journal"), layer::journal_text(entries));
  ASSERT_EQ(::chmod(dir.file(".twirlix-pair.journal").c_str(), 0600), 0);  // as the writer made it

  { const PairRead read(store()); }
  EXPECT_EQ(read_file<std::string>(dir.file("Rastr.rrr")), "old raster");
  EXPECT_EQ(read_file<std::string>(dir.file("Size.sss")), "old size");
  EXPECT_FALSE(fs::exists(dir.file(".twirlix-pair.journal")));
  { PairChange change(store()); }  // a writer removes what is left over
  EXPECT_EQ(names(), (std::vector<std::string>{"Rastr.rrr", "Size.sss"}));
}

TEST(PairJournal, OnlyARecordThisLayerWroteIsTaken) {
  // The accepted forms: a target in a subdirectory, and an entry with an empty name for the kept
  // file.
  const std::vector<layer::JournalEntry> entries{
      {"sub/Rastr.rrr", ".twirlix-pair.stage-abcdef", ".twirlix-pair.old-0"},
      {"Size.sss", ".twirlix-pair.stage-ghijkl", ""}};
  std::vector<layer::JournalEntry> parsed;
  ASSERT_TRUE(layer::parse_journal(layer::journal_text(entries), parsed));
  EXPECT_EQ(parsed, entries);
  struct Case {
    const char* what;
    std::vector<layer::JournalEntry> entries;
  };
  // Each record has one thing wrong and is otherwise well formed. A rollback acts on the names in
  // the record, so one that leads out of the store, or to a file that is not the store's own stage
  // or backup, must be refused as a whole.
  const Case refused[] = {
      {"a target above the store", {{"../x", ".twirlix-pair.stage-a", ""}}},
      {"an absolute target", {{"/etc/x", ".twirlix-pair.stage-a", ""}}},
      {"a stage of another name", {{"x", "Rastr.rrr", ""}}},
      {"a backup in a directory", {{"x", ".twirlix-pair.stage-a", ".twirlix-pair.old-0/y"}}},
      {"the store's own name as a target", {{".twirlix-pair.lock", ".twirlix-pair.stage-a", ""}}},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(layer::parse_journal(layer::journal_text(c.entries), parsed));
  }
  std::string cut = layer::journal_text(entries);
  // One missing byte at the end is enough: a record that was not written to its end must not be
  // taken for a shorter one.
  cut.pop_back();
  EXPECT_FALSE(layer::parse_journal(cut, parsed)) << "a record cut short";
  EXPECT_FALSE(layer::parse_journal("something else", parsed));
}

}  // namespace
}  // namespace platform::layer_test
