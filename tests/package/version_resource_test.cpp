// The packages' version resource, read back as the platform lays it out; and damaged version
// resources, which must be refused rather than read beyond their bytes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "host/packages/package_loader.h"
#include "host/packages/palette.h"
#include "host/packages/version_info.h"
#include "tests/support/package_builds.h"

namespace {

using ::testing::HasSubstr;
using Bytes = std::vector<unsigned char>;

// Returns a copy, since the loader and the package that owns the resource end with this function.
// The palette scope is declared before the loader, so it is destroyed after it and still stands
// while the packages go. An empty result means there is no such resource.
Bytes version_resource_of(const package_test::PackageBuild& build) {
  host::PaletteScope palette;
  host::PackageLoader loader(build.generation);
  const auto resource = loader.load(build.file).find_resource(host::resource_type_version, "1");
  if (!resource) return {};
  return Bytes(resource->begin(), resource->end());
}

// Loaded on first use and kept for the whole run, so the tests that damage the resource must work
// on copies of it.
const Bytes& d7_version() {
  static const Bytes bytes = version_resource_of(package_test::build_of(7));
  return bytes;
}

// The table name joins the translation's two numbers in hexadecimal: language 0x0419 and code page
// 1251, which is 0x04E3, give "041904E3".
TEST(VersionResource, Is1000InRussianWithCodePage1251AndOtherStringsEmpty) {
  for (const package_test::PackageBuild& build : package_test::package_builds()) {
    SCOPED_TRACE(build.package_module);
    const host::VersionInfo info = host::read_version_info(version_resource_of(build));
    EXPECT_EQ(host::version_text(info.file_version), "1.0.0.0");
    EXPECT_EQ(host::version_text(info.product_version), "1.0.0.0");
    EXPECT_EQ(info.translations, (std::vector<host::VersionTranslation>{{0x0419, 1251}}));
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(info.strings.empty());
    for (const host::VersionString& entry : info.strings) {
      EXPECT_EQ(entry.table, "041904E3") << entry.name;
      const bool holds_version = entry.name == "FileVersion" || entry.name == "ProductVersion";
      EXPECT_EQ(entry.value, holds_version ? "1.0.0.0" : "") << entry.name;
    }
    // The loop accepts whatever names it meets, so these lookups prove that a filled string and an
    // empty one are really there.
    ASSERT_NE(info.find_string("ProductVersion"), nullptr);
    ASSERT_NE(info.find_string("CompanyName"), nullptr);
  }
}

TEST(VersionResource, EveryCutShortCopyIsRefused) {
  const Bytes& whole = d7_version();
  // Guards the loop below: with an empty fixture it would run no round and still pass.
  ASSERT_GT(whole.size(), 100u);
  for (std::size_t length = 0; length < whole.size(); ++length) {
    const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
    EXPECT_THROW(host::read_version_info(cut), host::EVersionInfoError) << length << " bytes";
  }
}

// The header fields are 16-bit little-endian words: block length at 0, value length at 2, value
// type at 4. So FF FF at 0 reads as 65535 and 30 00 at 2 as 48. The key takes 15 characters and a
// terminator, 32 bytes from byte 6 to 38, and padding to a multiple of four brings the fixed
// information to 40.
TEST(VersionResource, DamagedBlocksAreRefusedSayingWhy) {
  struct Case {
    const char* what;
    std::size_t at;
    std::vector<unsigned char> bytes;
    const char* reason;
  };
  // The root's key begins at byte 6, its fixed information at 40 (after key and padding).
  const Case cases[] = {
      {"root longer than the resource", 0, {0xFF, 0xFF}, "claims 65535 bytes"},
      {"root shorter than a block header", 0, {0x04, 0x00}, "claims 4 bytes"},
      {"another root key", 6, {'X', 0}, "not \"VS_VERSION_INFO\""},
      {"value type neither text nor binary", 4, {0x07, 0x00}, "unknown value type 7"},
      {"fixed information of another size", 2, {0x30, 0x00}, "is 48 bytes, not 52"},
      {"fixed information without signature", 40, {0x00}, "lacks its signature"},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case keeps one damage from hiding the next.
    Bytes damaged = d7_version();
    // Overwrites in place, so the size stays right and the named field alone is at fault.
    std::copy(c.bytes.begin(), c.bytes.end(), damaged.begin() + static_cast<std::ptrdiff_t>(c.at));
    try {
      host::read_version_info(damaged);
      ADD_FAILURE() << c.what << ": read";
    } catch (const host::EVersionInfoError& error) {
      EXPECT_THAT(error.what(), HasSubstr(c.reason)) << c.what;
    }
  }
}

// A child block of length zero would make a careless reader loop for ever.
TEST(VersionResource, AChildOfLengthZeroIsRefused) {
  // The fixed information ends at 92, a multiple of four, so the first child follows without
  // padding. Both bytes of its length word are cleared.
  Bytes damaged = d7_version();
  constexpr std::size_t first_child = 40 + 52;  // after the root's header, key and value
  damaged[first_child] = 0;
  damaged[first_child + 1] = 0;
  EXPECT_THROW(host::read_version_info(damaged), host::EVersionInfoError);
}

}  // namespace
