// The host's resource lookup and the UTF-16 text of resources.

#include "host/packages/resources.h"

#include <gtest/gtest.h>

#include "host/text/utf16.h"

namespace {

constexpr unsigned char bitmap_bytes[] = {1, 2, 3};
// Each pair of bytes is one UTF-16 unit, low byte first: 0x1A, 0x04 is 0x041A. The Z past the zero
// unit would show up in the text if decoding ran on to the end of the 8 bytes.
constexpr unsigned char text_bytes[] = {'A', 0, 0x1A, 0x04,
                                        0,   0, 'Z',  0};  // "AК", then after the end
constexpr host::PackageResource resources[] = {
    {"BITMAP", "TTWIRLIX", bitmap_bytes, sizeof bitmap_bytes},
    {"RCDATA", "DESCRIPTION", text_bytes, sizeof text_bytes},
};

host::PackageInfoTable table_with_resources() {
  host::PackageInfoTable table{};
  // The table only points at the static array, so the pointer stays good in the returned copy.
  table.resources = resources;
  table.resource_count = std::size(resources);
  return table;
}

TEST(Resources, AreFoundByTypeAndNameWithoutRegardToCase) {
  const host::PackageInfoTable table = table_with_resources();
  for (const char* name : {"TTWIRLIX", "TTwirlix", "ttwirlix"}) {
    const auto found = host::find_resource(table, "bitmap", name);
    ASSERT_TRUE(found.has_value()) << name;
    // The address is compared, not the bytes: a lookup gives a view of the package's own data.
    EXPECT_EQ(found->data(), bitmap_bytes);
    EXPECT_EQ(found->size(), 3u);
  }
  // Type and name must both match, and a longer name doesn't match by its beginning.
  EXPECT_FALSE(host::find_resource(table, "RCDATA", "TTWIRLIX").has_value());
  EXPECT_FALSE(host::find_resource(table, "BITMAP", "TTWIRLIX2").has_value());
  EXPECT_FALSE(host::find_resource(host::PackageInfoTable{}, "BITMAP", "TTWIRLIX").has_value());
}

TEST(Resources, TheDescriptionEndsAtItsTerminatingZero) {
  EXPECT_EQ(host::description_resource(table_with_resources()), "AК");
  EXPECT_FALSE(host::description_resource(host::PackageInfoTable{}).has_value());
}

TEST(Utf16, DecodesPairsAndReplacesWhatIsBroken) {
  struct Case {
    std::vector<unsigned char> bytes;
    const char* utf8;
  };
  // The first case works out as 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, from the units 0xD83D
  // and 0xDE00.
  const Case cases[] = {
      {{0x3D, 0xD8, 0x00, 0xDE}, "\xF0\x9F\x98\x80"},  // U+1F600 as a surrogate pair
      {{0x3D, 0xD8, 'a', 0},
       "\xEF\xBF\xBD"
       "a"},                             // a high surrogate alone
      {{0x00, 0xDE}, "\xEF\xBF\xBD"},    // a low surrogate alone
      {{'a', 0, 'b'}, "a\xEF\xBF\xBD"},  // an odd byte at the end
      {{}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(host::utf16le_to_utf8(c.bytes), c.utf8);
}

}  // namespace
