// The table of animation formats: the file name's suffix, in any case, chooses the format, and a
// name that ends in no known suffix is refused rather than written in a format it does not say.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>

#include "tests/support/scratch_dir.h"
#include "tests/support/test_names.h"
#include "tools/common/tool_error.h"
#include "tools/twirlix/output/animation.h"
#include "tools/twirlix/output/gif_writer.h"
#include "tools/twirlix/output/webp_writer.h"

namespace {

using tools::twirlix::animation_format_for;
using tools::twirlix::AnimationFormat;

// One file name and what must come of it. The name field becomes part of the test's name through
// PrintTo, so it has to differ from row to row.
struct NameCase {
  const char* name;
  std::string path;
  std::optional<std::string> suffix;  // nothing: refused
};

// Stands in the namespace of NameCase, where the test library finds it by the argument's type.
void PrintTo(const NameCase& c, std::ostream* out) {
  *out << c.name;
}

class FormatForNameTest : public testing::TestWithParam<NameCase> {};

// A row with a suffix must give the format of that suffix. A row without one must throw, with both
// the exit code and the whole message as expected.
TEST_P(FormatForNameTest, ChoosesByTheSuffixOrRefuses) {
  const NameCase& c = GetParam();
  if (c.suffix) {
    EXPECT_EQ(animation_format_for(c.path).suffix, *c.suffix);
    return;
  }
  try {
    animation_format_for(c.path);
    // Reached only if nothing was thrown; a refusal jumps past it to the handler.
    ADD_FAILURE() << "'" << c.path << "' was given a format";
  } catch (const tools::common::ToolError& error) {
    EXPECT_EQ(error.code(), tools::common::ExitCode::usage);
    // The message repeats the path as it was given, so the empty name shows as --out ''.
    EXPECT_EQ(
        std::string(error.what()),
        "--out '" + c.path + "': the name says no animation format; it must end in .gif or .webp");
  }
}

// The end of the whole path decides: life.gif.webp is a WebP, frames.webp/life.gif a GIF, and
// life.gif.bmp is refused although a known suffix stands inside it.
INSTANTIATE_TEST_SUITE_P(
    Names, FormatForNameTest,
    testing::Values(
        NameCase{"Gif", "life.gif", ".gif"}, NameCase{"GifInCapitals", "dir/LIFE.GIF", ".gif"},
        NameCase{"Webp", "life.webp", ".webp"}, NameCase{"WebpInMixedCase", "life.WebP", ".webp"},
        NameCase{"LastSuffixCounts", "life.gif.webp", ".webp"},
        NameCase{"FolderSuffixDoesNotCount", "frames.webp/life.gif", ".gif"},
        NameCase{"JustTheSuffix", ".gif", ".gif"}, NameCase{"Bmp", "life.bmp", std::nullopt},
        NameCase{"NoSuffix", "life", std::nullopt},
        NameCase{"FormatWithoutDot", "lifegif", std::nullopt},
        NameCase{"KnownSuffixFollowedByAnother", "life.gif.bmp", std::nullopt},
        NameCase{"SuffixWithMore", "life.gifs", std::nullopt}, NameCase{"Empty", "", std::nullopt}),
    twirlix_test::NameFromPrintTo());

// Every row is a lower-case suffix of its own whose maker gives an animation of that format.
TEST(AnimationFormats, EachRowMakesItsOwnFormat) {
  test_support::ScratchDir scratch;
  std::set<std::string> suffixes;
  for (const AnimationFormat& format : tools::twirlix::animation_formats()) {
    const std::string suffix(format.suffix);
    // insert reports false in second when the suffix is already in the set, which catches two rows
    // with one suffix.
    EXPECT_TRUE(suffixes.insert(suffix).second) << suffix << " twice";
    EXPECT_EQ(suffix.front(), '.');
    for (const char c : suffix) EXPECT_FALSE(c >= 'A' && c <= 'Z') << suffix;
    // Compares addresses: the lookup must return the table's own row, not an equal copy. That is
    // why the loop takes each row by reference.
    EXPECT_EQ(&animation_format_for("x" + suffix), &format);
    const std::unique_ptr<tools::twirlix::Animation> made =
        format.make(scratch.file("x" + suffix), 8, 6);
    ASSERT_NE(made, nullptr) << suffix;
    // A suffix that has no branch here passes without a check of its type; the comparison of the
    // whole set after the loop catches it. A new format needs a branch here and an entry there.
    if (suffix == ".gif") {
      EXPECT_NE(dynamic_cast<tools::twirlix::GifAnimation*>(made.get()), nullptr);
    } else if (suffix == ".webp") {
      EXPECT_NE(dynamic_cast<tools::twirlix::WebpAnimation*>(made.get()), nullptr);
    }
  }
  EXPECT_EQ(suffixes, (std::set<std::string>{".gif", ".webp"}));
  EXPECT_EQ(tools::twirlix::animation_suffixes(), ".gif or .webp");
}

}  // namespace
