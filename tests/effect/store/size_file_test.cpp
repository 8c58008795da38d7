/*
 * These tests cover the 4-byte size file and the rules that turn a directory and a stored name
 * into a path. The size is kept as two unsigned 16-bit fields and compared with the full 32-bit
 * width and height of a form. A name is checked first with stays_in_store, and pair_file_path
 * gives nullopt for one that fails, for an empty directory or for a path that is too long.
 */
#include "effect/store/size_file.h"

#include <gtest/gtest.h>

#include <string>

#include "effect/store/file_path.h"

namespace effect::store {
namespace {

using Bytes4 = std::array<std::uint8_t, 4>;

TEST(SizeFile, HoldsTheLow16BitsOfWidthThenHeight) {
  struct Case {
    std::int32_t width, height;
    Bytes4 bytes;
  };
  // 640 is 0x0280, stored low byte first as 80 02. 70000 - 65536 leaves 4464 = 0x1170.
  const Case cases[] = {
      {640, 480, {0x80, 0x02, 0xE0, 0x01}},
      {70000, 1, {0x70, 0x11, 0x01, 0x00}},  // 70000 keeps 4464
      {65535, 65536, {0xFF, 0xFF, 0x00, 0x00}},
      {-1, 0, {0xFF, 0xFF, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    EXPECT_EQ(size_file_bytes(c.width, c.height), c.bytes);
    EXPECT_EQ(size_field_value(size_field(c.width)), static_cast<std::uint16_t>(c.width));
  }
}

TEST(SizeFile, StoredSizeMatchesOnlyTheSameWidthAndHeight) {
  EXPECT_TRUE(stored_size_matches(640, 480, 640, 480));
  EXPECT_FALSE(stored_size_matches(640, 480, 640, 481));
  EXPECT_FALSE(stored_size_matches(640, 480, 641, 480));
  // The fields are widened without sign: neither a cut width nor a negative one passes.
  EXPECT_FALSE(stored_size_matches(4464, 10, 70000, 10));
  EXPECT_FALSE(stored_size_matches(65535, 10, -1, 10));
}

TEST(StoredFilePath, JoinsDirectoryBackslashAndName) {
  // The backslash is added even when the directory already ends in a separator, so the doubled one
  // is expected.
  EXPECT_EQ(pair_file_path("C:\\Temp\\", "Rastr.rrr"), "C:\\Temp\\\\Rastr.rrr");
  EXPECT_EQ(pair_file_path("/tmp/u/", "Size.sss"), "/tmp/u/\\Size.sss");
  EXPECT_EQ(pair_file_path("/tmp/u/", ".Rastr..rrr"), "/tmp/u/\\.Rastr..rrr");
}

// A name with directory parts below the store is taken as given; only one that would leave the
// store names no file.
TEST(StoredFilePath, TakesANameAsGivenUnlessItLeavesTheStore) {
  struct Case {
    const char* name;
    bool stays;
  };
  // The check goes part by part: dots inside a longer part are harmless, as in a..b, but a part
  // made of two or more dots, even with spaces among them, is refused. So is sub\..\Rastr.rrr,
  // although it would end up inside the store. A single dot may stand before another part but not
  // as the last one.
  const Case cases[] = {
      {"sub\\Rastr.rrr", true},
      {"sub/Size.sss", true},
      {"a\\b\\c\\Rastr.rrr", true},
      {".\\Rastr.rrr", true},
      {"sub\\.\\Rastr.rrr", true},
      {"..Rastr", true},
      {"Size.sss:stream", true},
      {"a..b\\c", true},
      {"..\\victim.txt", false},
      {"../victim.txt", false},
      {"a\\..\\..\\b", false},
      {"sub\\..\\Rastr.rrr", false},
      {"sub\\..", false},
      {"..", false},
      {"....", false},
      {".. ", false},
      {"sub\\. .\\x", false},
      {"C:\\Windows\\win.ini", false},
      {"C:Size.sss", false},
      {"\\Size.sss", false},
      {"\\\\server\\share\\x", false},
      {"/etc/passwd", false},
      {".", false},
      {"sub\\", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(stays_in_store(c.name), c.stays);
    EXPECT_EQ(pair_file_path("/tmp/u/", c.name).has_value(), c.stays);
  }
  EXPECT_EQ(pair_file_path("/tmp/u/", "sub\\Rastr.rrr"), "/tmp/u/\\sub\\Rastr.rrr");
}

TEST(StoredFilePath, GivesNoPathWithoutADirectoryOrBeyondTheOpenFileBuffer) {
  EXPECT_EQ(pair_file_path("", "Rastr.rrr"), std::nullopt);
  const std::string dir = "/tmp/";
  // The directory has 5 characters and the separator 1, which leaves 121 for a name that reaches
  // the limit of 127 exactly; one more gives no path.
  const std::string fits(longest_pair_file_path - dir.size() - 1, 'a');
  ASSERT_TRUE(pair_file_path(dir, fits).has_value());
  EXPECT_EQ(pair_file_path(dir, fits)->size(), 127u);
  EXPECT_EQ(pair_file_path(dir, fits + "a"), std::nullopt);
  // The explicit length of 10 keeps the null character inside the string; without it the name
  // would end at "Rastr".
  EXPECT_EQ(pair_file_path(dir, std::string("Rastr\0.rrr", 10)), std::nullopt);
}

}  // namespace
}  // namespace effect::store
