// A host provides the packages of its own generation only, and refuses a package that requires
// another generation's, saying which ones it lacks; nothing of the refused package stays.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

#include "host/objects/class_registry.h"
#include "host/packages/package_loader.h"
#include "host/packages/palette.h"
#include "tests/support/package_builds.h"
#include "tests/support/test_names.h"

namespace {

using ::testing::HasSubstr;

TEST(HostGeneration, ProvidesTheRuntimePackagesOfItsGeneration) {
  EXPECT_EQ(host::provided_packages(7), (std::vector<std::string>{"rtl70", "vcl70"}));
  EXPECT_EQ(host::provided_packages(6), (std::vector<std::string>{"rtl60", "vcl60"}));
  EXPECT_EQ(host::provided_packages(5), (std::vector<std::string>{"vcl50"}));
  // 4 and 8 lie just outside the known range of 5 to 7. The constructor itself throws, before a
  // package is named.
  for (const int generation : {0, 4, 8, -7})
    EXPECT_THROW(host::PackageLoader{generation}, std::invalid_argument) << generation;
}

// One host paired with a package of another generation.
struct Mismatch {
  int host_generation;
  int package_generation;
  const char* missing;  // as the message lists them
};

// GoogleTest finds this by argument-dependent lookup, and the suite below names its tests through
// it, so two rows must not print alike.
void PrintTo(const Mismatch& c, std::ostream* os) {
  *os << "host " << c.host_generation << " package " << c.package_generation;
}

class GenerationMismatch : public ::testing::TestWithParam<Mismatch> {};

TEST_P(GenerationMismatch, IsRefusedNamingThePackagesTheHostLacks) {
  const Mismatch& mismatch = GetParam();
  const package_test::PackageBuild& build = package_test::build_of(mismatch.package_generation);
  host::PaletteScope palette;
  host::PackageLoader loader(mismatch.host_generation);
  try {
    // The refusal must come from the package's list of requirements, since the file itself is a
    // sound library of its own generation.
    loader.load(build.file);
    FAIL() << "a generation " << mismatch.host_generation << " host loaded "
           << build.package_module;
  } catch (const host::EPackageError& error) {
    EXPECT_THAT(error.what(), HasSubstr(build.file));
    // Matched only as far as the generation number, as the message goes on after it. For host 7
    // and package 5 the tail is "requires vcl50, which this host (generation 7".
    EXPECT_THAT(error.what(), HasSubstr(std::string(build.package_module) + " requires " +
                                        mismatch.missing + ", which this host (generation " +
                                        std::to_string(mismatch.host_generation)));
  }
  // All three places a load writes to are looked at: the loader's list, the palette and the class
  // registry.
  EXPECT_TRUE(loader.packages().empty());
  EXPECT_TRUE(host::palette().pages().empty());
  EXPECT_EQ(host::find_class("TTwirlix"), nullptr);
}

// The six ordered pairs of different generations. What is missing depends on the package alone:
// one of generation 5 lacks vcl50, while 6 and 7 each lack an rtl and a vcl.
INSTANTIATE_TEST_SUITE_P(
    EveryPair, GenerationMismatch,
    ::testing::Values(Mismatch{7, 6, "rtl60 and vcl60"}, Mismatch{7, 5, "vcl50"},
                      Mismatch{6, 7, "rtl70 and vcl70"}, Mismatch{6, 5, "vcl50"},
                      Mismatch{5, 7, "rtl70 and vcl70"}, Mismatch{5, 6, "rtl60 and vcl60"}),
    twirlix_test::NameFromPrintTo());

}  // namespace
