// The packages driven through their exported entry points alone, as a program of its own drives
// them without the host's loader: Finalize takes back what Register put in the host, and no
// exception leaves an entry point — a refused registration is reported as the package's fault.
// Built for Linux (the packages as ELF libraries) and for Windows (the DLLs, under Wine).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/dialogs/message_dlg_recorder.h"
#include "host/objects/class_registry.h"
#include "host/packages/package_fault.h"
#include "host/packages/package_info.h"
#include "host/packages/package_loader.h"
#include "host/packages/palette.h"
#include "host/packages/shared_library.h"

#ifdef _WIN32
#include "platform/win32.h"
#else
#include "tests/support/package_builds.h"
#endif

namespace {

using ::testing::HasSubstr;

// On Windows the DLL is looked for beside the running test program; elsewhere the list of builds
// gives the path.
std::filesystem::path package_file(int generation) {
#ifdef _WIN32
  // A null module handle asks for the path of the program itself.
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  return std::filesystem::path(path).parent_path() /
         ("PacTwirlixD" + std::to_string(generation) + ".dll");
#else
  return package_test::build_of(generation).file;
#endif
}

// One package opened by hand, with the entry points a program looks up by name.
class DirectPackage {
 public:
  // A library that can't be opened throws, but a missing symbol only leaves its pointer null. The
  // calls below don't test for that, so check complete() first where a symbol may be lacking.
  explicit DirectPackage(int generation) {
    std::string error;
    library_ = host::shared_library::open(package_file(generation), error);
    if (library_ == nullptr) throw std::runtime_error(error);
    get_table_ = proc<host::GetPackageInfoTableProc>(host::package_entry::get_info_table);
    initialize_ = proc<host::PackageInitializeProc>(host::package_entry::initialize);
    // This symbol is built from the registration module's name, which carries the generation
    // (Twirlixd5 for 5); the other three names are the same in every package.
    register_ = proc<host::PackageRegisterProc>(
        host::register_symbol("Twirlixd" + std::to_string(generation)).c_str());
    finalize_ = proc<host::PackageFinalizeProc>(host::package_entry::finalize);
  }
  // Closing does not finalize. Call finalize() before this runs if the package registered
  // anything, or the registry is left with a class whose library is gone.
  ~DirectPackage() { host::shared_library::close(library_); }
  // A copy would close the same handle a second time.
  DirectPackage(const DirectPackage&) = delete;
  DirectPackage& operator=(const DirectPackage&) = delete;

  bool complete() const {
    return get_table_ != nullptr && initialize_ != nullptr && register_ != nullptr &&
           finalize_ != nullptr;
  }
  const host::PackageInfoTable* table() const { return get_table_(); }
  void initialize() const { initialize_(); }
  void register_components() const { register_(); }
  void finalize() const { finalize_(); }

 private:
  template <class Proc>
  Proc proc(const char* name) const {
    // Nothing checks that Proc fits the symbol: the caller must pair each name with its own type.
    // A null result passes through the cast as null.
    return reinterpret_cast<Proc>(host::shared_library::symbol(library_, name));
  }

  void* library_ = nullptr;
  host::GetPackageInfoTableProc get_table_ = nullptr;
  host::PackageInitializeProc initialize_ = nullptr;
  host::PackageRegisterProc register_ = nullptr;
  host::PackageFinalizeProc finalize_ = nullptr;
};

// The registry is shared by the whole process, so TTwirlix must be absent before and after each
// test; one left behind would make the next Register be refused. The parameter is the generation
// under test.
class PackageEntryPoints : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { ASSERT_EQ(host::find_class("TTwirlix"), nullptr); }
  void TearDown() override { EXPECT_EQ(host::find_class("TTwirlix"), nullptr); }

  host::PaletteScope palette_;
  // Catches the message dialogs, so a test can count them and read their text.
  host::MessageDlgRecorder dialogs_;
};

TEST_P(PackageEntryPoints, FinalizeTakesBackWhatRegisterPutInTheHost) {
  {
    // The inner block closes this library before the next one is opened.
    const DirectPackage package(GetParam());
    ASSERT_TRUE(package.complete());
    ASSERT_NE(package.table(), nullptr);
    package.initialize();
    package.register_components();
    const host::TClass twirlix = host::find_class("TTwirlix");
    ASSERT_NE(twirlix, nullptr);
    ASSERT_NE(host::palette().find_page("NewComponent"), nullptr);

    package.finalize();
    EXPECT_EQ(host::find_class("TTwirlix"), nullptr);
    // Both records must be empty: the pages as shown and the log of registration calls.
    EXPECT_TRUE(host::palette().pages().empty());
    EXPECT_TRUE(host::palette().registrations().empty());
    EXPECT_FALSE(host::registered_classes().empty()) << "the host's own classes stay";
  }
  // With the library gone, the next generation registers into a host that holds nothing of it.
  const int next = GetParam() == 7 ? 5 : GetParam() + 1;
  // 5 is followed by 6, 6 by 7, and 7 wraps round to 5, so the second package is of another
  // generation than the first.
  const DirectPackage package(next);
  package.initialize();
  package.register_components();
  EXPECT_NE(host::find_class("TTwirlix"), nullptr);
  package.finalize();
  // Neither package may have reported a fault on the way, as a swallowed one would show up only
  // here.
  EXPECT_TRUE(dialogs_.calls().empty());
}

TEST_P(PackageEntryPoints, ASecondTTwirlixIsReportedAndTheFirstStays) {
  // Any generation but the one under test will do: 6 for 5, otherwise 5.
  const int other = GetParam() == 5 ? 6 : 5;
  const DirectPackage first(other);
  const DirectPackage second(GetParam());
  first.initialize();
  first.register_components();
  const host::TClass registered = host::find_class("TTwirlix");
  ASSERT_NE(registered, nullptr);

  second.initialize();
  // No PackageFaultScope is open here, so the refusal ends up in the recorder as a dialog.
  second.register_components();  // raises nothing
  ASSERT_EQ(dialogs_.calls().size(), 1u);
  const host::MessageDlgCall& report = dialogs_.calls().front();
  const std::string name = "PacTwirlixD" + std::to_string(GetParam());
  EXPECT_EQ(report.message, name + ": Register of Twirlixd" + std::to_string(GetParam()) +
                                " failed: A class named TTwirlix already exists");
  EXPECT_EQ(report.type, host::mtError);
  EXPECT_EQ(report.buttons, host::TMsgDlgButtons{host::mbOK});
  EXPECT_EQ(report.help_ctx, 0);

  // The refused package's Finalize leaves the other's class where it is.
  second.finalize();
  // Finalize must go by what its own Register achieved, not by the class name; otherwise it would
  // remove the first package's TTwirlix here.
  EXPECT_EQ(host::find_class("TTwirlix"), registered);
  EXPECT_EQ(host::palette().find_page("NewComponent")->classes,
            std::vector<host::TClass>{registered});
  // Needed before the fixture's TearDown, which expects the registry to be without TTwirlix.
  first.finalize();
}

TEST_P(PackageEntryPoints, UnderTheLoaderTheFaultRefusesThePackage) {
  // A loader takes packages of its own generation only, so the two packages need a loader each.
  // Both register into the same class registry, which is where they clash.
  host::PackageLoader other_host(GetParam() == 5 ? 6 : 5);
  other_host.load(package_file(GetParam() == 5 ? 6 : 5));
  host::PackageLoader loader(GetParam());
  try {
    loader.load(package_file(GetParam()));
    ADD_FAILURE() << "a second TTwirlix was registered";
  } catch (const host::EPackageError& error) {
    EXPECT_THAT(error.what(), HasSubstr("Register of Twirlixd" + std::to_string(GetParam()) +
                                        " failed: A class named TTwirlix already exists"));
  }
  EXPECT_TRUE(loader.packages().empty());
  // The same fault that raised a dialog in the test before now travels in the exception instead.
  EXPECT_TRUE(dialogs_.calls().empty()) << "the loader refuses; nothing is shown";
  // The class still found belongs to the first loader's package, so the refusal took back nothing
  // of its neighbour's.
  EXPECT_EQ(other_host.owner_of(host::find_class("TTwirlix")), other_host.packages().front());
}

INSTANTIATE_TEST_SUITE_P(Generations, PackageEntryPoints, ::testing::Values(5, 6, 7),
                         [](const auto& generation) {
                           // Gives the suffixes D5, D6 and D7; test names must differ from each
                           // other.
                           std::string name(1, 'D');
                           return name += std::to_string(generation.param);
                         });

TEST(PackageFault, OutsideAScopeItIsShownAsAnErrorInsideItIsKept) {
  host::MessageDlgRecorder dialogs;
  {
    host::PackageFaultScope scope;
    // Two faults in one scope: the first is kept and the later one doesn't replace it, so the
    // original cause is what gets told.
    host::report_package_fault("PacX", "Initialize", "first");
    host::report_package_fault("PacX", "Initialize", "second");
    ASSERT_TRUE(scope.fault().has_value());
    EXPECT_EQ(scope.fault()->what, "first");
    EXPECT_EQ(describe(*scope.fault()), "PacX: Initialize failed: first");
  }
  // Leaving the scope does not show the fault it kept; whoever opened the scope must read it
  // before then.
  EXPECT_TRUE(dialogs.calls().empty());
  // Null for the step and the reason counts as empty text, hence the two spaces after the colon in
  // the message.
  host::report_package_fault("PacX", nullptr, nullptr);
  ASSERT_EQ(dialogs.calls().size(), 1u);
  EXPECT_EQ(dialogs.calls().front().message, "PacX:  failed: ");
  EXPECT_EQ(dialogs.calls().front().type, host::mtError);
}

}  // namespace
