// The loader's steps and refusals, shown with small fixture packages whose hooks report what
// ran: the order of initialisation, registration and finalisation, taking everything back when a
// Register fails, and the files that are no package of this host.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "host/objects/class_registry.h"
#include "host/packages/package_loader.h"
#include "host/packages/palette.h"
#include "tests/package/fixture_events.h"
#include "tests/support/file_contents.h"
#include "tests/support/package_builds.h"
#include "tests/support/scratch_dir.h"

namespace {

using package_test::take_fixture_events;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Gives each test an empty palette, an empty event log and a loader of generation 7. The log and
// the registry are shared by the process, so both are dealt with around every test.
class PackageLoaderTest : public ::testing::Test {
 protected:
  // Taking the events discards what an earlier test left in the log.
  void SetUp() override { take_fixture_events(); }
  // The loader unloads what it loaded; nothing of the fixtures stays in the registry.
  void TearDown() override {
    // Destroyed here rather than with the fixture, because the registry can be checked only once
    // the loader has unloaded its packages.
    loader_.reset();
    EXPECT_EQ(host::find_class("TFixtureWidget"), nullptr);
  }

  // Loading `file` raises EPackageError whose message holds `reason`.
  void expect_refused(host::PackageLoader& loader, const std::filesystem::path& file,
                      const std::string& reason) {
    // Another type of exception is not caught and fails the test. ADD_FAILURE lets the caller go
    // on, so one wrongly accepted file doesn't hide the cases after it.
    try {
      loader.load(file);
      ADD_FAILURE() << file << " was loaded";
    } catch (const host::EPackageError& error) {
      EXPECT_THAT(error.what(), HasSubstr("Cannot load package " + file.string()));
      EXPECT_THAT(error.what(), HasSubstr(reason));
    }
  }

  // Declared before the loader, so it outlives it: packages are unloaded while this test's palette
  // is still in place.
  host::PaletteScope palette_;
  // Optional so that TearDown can destroy it early; in_place builds it where it stands from the
  // generation number.
  std::optional<host::PackageLoader> loader_{std::in_place, 7};
};

TEST_F(PackageLoaderTest, InitializesThenRegistersThenFinalizesAtUnload) {
  // The reference is to the loader's own record, so use it only before the unload below.
  const host::LoadedPackage& package = loader_->load(FixtureGood_FILE);
  // The package's own hook runs first, then the modules in table order, and no Register runs until
  // every module is initialised.
  EXPECT_THAT(
      take_fixture_events(),
      ElementsAre("Initialize", "initialize SysInit", "initialize FixtureWidgets",
                  "initialize FixtureExtras", "register FixtureWidgets", "register FixtureExtras"));
  const host::TClass widget = host::find_class("TFixtureWidget");
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(package.classes(), std::vector<host::TClass>{widget});
  EXPECT_EQ(package.description(), "Fix");

  loader_->unload("FixtureGood");
  // The package's hook again comes first, but the modules go in reverse, so a module is finalised
  // before those initialised ahead of it.
  EXPECT_THAT(take_fixture_events(), ElementsAre("Finalize", "finalize FixtureExtras",
                                                 "finalize FixtureWidgets", "finalize SysInit"));
  EXPECT_TRUE(host::palette().pages().empty());
}

TEST_F(PackageLoaderTest, DestroyingTheLoaderUnloadsEveryPackage) {
  {
    // A loader of its own, so that its destructor runs inside the test, where the events can still
    // be read.
    host::PackageLoader loader(7);
    loader.load(FixtureGood_FILE);
    loader.load(package_test::build_of(7).file);
    ASSERT_EQ(loader.packages().size(), 2u);
    // Drops the events of loading, leaving only those of the destructor for the check below.
    take_fixture_events();
  }
  // Only the fixture package writes to the log; that the other one was unloaded shows in the
  // registry instead.
  EXPECT_THAT(take_fixture_events(), ElementsAre("Finalize", "finalize FixtureExtras",
                                                 "finalize FixtureWidgets", "finalize SysInit"));
  EXPECT_TRUE(host::palette().pages().empty());
  EXPECT_EQ(host::find_class("TTwirlix"), nullptr);
}

TEST_F(PackageLoaderTest, AFailingRegisterTakesBackWhatWasRegisteredAndFinalizes) {
  // The second module is the one that fails, so FixtureWidgets has already registered and there is
  // something to take back.
  expect_refused(*loader_, FixtureFailing_FILE,
                 "Register of FixtureExtras failed: the fixture refuses to register");
  // Every module was initialised, so every one is finalised, including the one whose Register
  // failed.
  EXPECT_THAT(take_fixture_events(),
              ElementsAre("Initialize", "initialize SysInit", "initialize FixtureWidgets",
                          "initialize FixtureExtras", "register FixtureWidgets",
                          "register FixtureExtras", "Finalize", "finalize FixtureExtras",
                          "finalize FixtureWidgets", "finalize SysInit"));
  EXPECT_TRUE(loader_->packages().empty());
  EXPECT_TRUE(host::palette().pages().empty());
  EXPECT_TRUE(host::palette().registrations().empty());
}

TEST_F(PackageLoaderTest, RefusesFilesThatAreNoPackageOfThisHost) {
  const test_support::ScratchDir scratch;
  const std::filesystem::path directory = scratch.path();
  const std::filesystem::path text_file = scratch.file("text.so");
  test_support::write_file(text_file, "not a library\n");
  struct Case {
    std::filesystem::path file;
    const char* reason;
  };
  // Each file gets further than the one before: no regular file, no library, a library without the
  // package export, and a package whose table has another layout.
  const Case cases[] = {
      {directory / "no_such_package.so", "there is no such file"},
      {directory, "there is no such file"},
      {text_file, "it is not a loadable library"},
      {NOT_A_PACKAGE_FILE, "it is not a package: it does not export GetPackageInfoTable"},
      {FixtureOldLayout_FILE, "its information table has layout 0; this host reads layout 1"},
  };
  // One loader serves all the cases, so a refusal must leave it fit for the next load.
  for (const Case& c : cases) expect_refused(*loader_, c.file, c.reason);
  EXPECT_TRUE(take_fixture_events().empty());  // nothing of theirs ran
  EXPECT_TRUE(loader_->packages().empty());
}

// A copy cut short inside a segment ended the process with SIGBUS inside dlopen; cut anywhere,
// the package is refused with the reason.
TEST_F(PackageLoaderTest, RefusesAPackageFileCutShort) {
  const std::filesystem::path whole = package_test::build_of(7).file;
  const auto length = std::filesystem::file_size(whole);
  const std::filesystem::path cut =
      std::filesystem::path(::testing::TempDir()) / "package_loader_test_cut.so";
  struct Case {
    const char* name;
    std::uintmax_t length;
  };
  // The header of a 64-bit ELF file takes 64 bytes, so 20 falls within it and 100 in the program
  // headers that commonly follow. The section table usually lies at the end, where a cut of 10
  // bytes reaches it.
  const Case cases[] = {
      {"inside the file header", 20},
      {"inside the program headers", 100},
      {"inside the first segment", length / 20},
      {"inside the code", length / 10},
      {"inside the section table", length - 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Copied afresh for each case, since the last one left the file shortened.
    std::filesystem::copy_file(whole, cut, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::resize_file(cut, c.length);
    // The byte number that follows differs from case to case, so the match stops before it.
    expect_refused(*loader_, cut, "it is cut short: its contents reach byte ");
  }
  EXPECT_TRUE(loader_->packages().empty());
  std::filesystem::remove(cut);
}

TEST_F(PackageLoaderTest, RefusesAPackageLoadedAlready) {
  loader_->load(FixtureGood_FILE);
  take_fixture_events();
  expect_refused(*loader_, FixtureGood_FILE, "package FixtureGood is loaded already");
  // A second loader has an empty list of its own, so the check has to look beyond it. Without
  // that, the hooks would run again on the data the first loader is using.
  host::PackageLoader other(7);  // the same process: the library would only be shared
  expect_refused(other, FixtureGood_FILE, "package FixtureGood is loaded already");
  EXPECT_TRUE(take_fixture_events().empty());
  EXPECT_EQ(loader_->packages().size(), 1u);
  loader_->unload("FixtureGood");
}

TEST_F(PackageLoaderTest, RefusesAPackageHoldingAModuleOfALoadedOne) {
  loader_->load(FixtureGood_FILE);
  take_fixture_events();
  // The package has another name but holds a module of the same name, and that alone refuses it.
  // The empty log below shows that it happens before Initialize.
  expect_refused(*loader_, FixtureTwin_FILE,
                 "it contains module FixtureWidgets, which is also contained in package "
                 "FixtureGood");
  EXPECT_TRUE(take_fixture_events().empty());
  loader_->unload("FixtureGood");
}

TEST_F(PackageLoaderTest, UnloadingAPackageNotLoadedIsAnError) {
  // PacTwirlixD7 is the name of a real package, but this loader hasn't loaded it.
  EXPECT_THROW(loader_->unload("PacTwirlixD7"), host::EPackageError);
}

}  // namespace
