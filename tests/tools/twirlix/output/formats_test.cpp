// The table of animation formats: the file name's suffix, in any case, chooses the format, and a
// name that ends in no known suffix is refused rather than written in a format it does not say.
#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>

#include "platform/surface.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/test_names.h"
#include "tools/common/tool_error.h"
#include "tools/twirlix/output/animation.h"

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

TEST_P(FormatForNameTest, ChoosesByTheSuffixOrRefuses) {
  const NameCase& c = GetParam();
  if (c.suffix) {
    EXPECT_EQ(animation_format_for(c.path).suffix, *c.suffix);
    return;
  }
  try {
    animation_format_for(c.path);
    ADD_FAILURE() << "'" << c.path << "' was given a format";
  } catch (const tools::common::ToolError& error) {
    EXPECT_EQ(error.code(), tools::common::ExitCode::usage);
    EXPECT_EQ(std::string(error.what()), "--out '" + c.path +
                                             "': the name says no animation format; it must end "
                                             "in " +
                                             tools::twirlix::animation_suffixes());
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

// The first bytes of a file, as many as `count`.
std::string first_bytes(const std::string& path, std::size_t count) {
  std::ifstream file(path, std::ios::binary);
  std::string bytes(count, '\0');
  file.read(bytes.data(), static_cast<std::streamsize>(count));
  bytes.resize(static_cast<std::size_t>(file.gcount()));
  return bytes;
}

bool begins_as(const std::string& bytes, std::string_view signature) {
  if (bytes.size() < signature.size()) return false;
  for (std::size_t i = 0; i < signature.size(); ++i) {
    if (signature[i] != '?' && bytes[i] != signature[i]) return false;
  }
  return true;
}

// Every row is a lower-case suffix of its own whose maker writes a file of that format and of no
// other row's.
TEST(AnimationFormats, EachRowMakesItsOwnFormat) {
  test_support::ScratchDir scratch;
  const auto formats = tools::twirlix::animation_formats();
  std::set<std::string> suffixes;
  for (const AnimationFormat& format : formats) {
    const std::string suffix(format.suffix);
    SCOPED_TRACE(suffix);
    EXPECT_TRUE(suffixes.insert(suffix).second) << suffix << " twice";
    EXPECT_EQ(suffix.front(), '.');
    for (const char c : suffix) EXPECT_FALSE(c >= 'A' && c <= 'Z') << suffix;
    EXPECT_EQ(&animation_format_for("x" + suffix), &format);
    const std::string path = scratch.file("x" + suffix);
    const std::unique_ptr<tools::twirlix::Animation> made = format.make(path, 8, 6);
    ASSERT_NE(made, nullptr);
    made->add_frame(platform::Surface(8, 6), std::nullopt, 10);
    EXPECT_EQ(made->write(path), 1);
    const std::string bytes = first_bytes(path, 64);
    for (const AnimationFormat& other : formats) {
      EXPECT_EQ(begins_as(bytes, other.signature), &other == &format) << other.suffix;
    }
  }
}

// The lists the help and the refusals name the formats by: in the table's order, the last one
// after "or".
TEST(AnimationFormats, TheHelpNamesEveryRow) {
  std::string suffixes;
  std::string words;
  const auto formats = tools::twirlix::animation_formats();
  for (std::size_t i = 0; i < formats.size(); ++i) {
    // Appended piece by piece: GCC 12 misjudges a literal joined to a temporary at -O3.
    if (i > 0) suffixes += i + 1 == formats.size() ? " or " : ", ";
    suffixes += formats[i].suffix;
    if (i > 0) words += "|";
    words += formats[i].word;
  }
  EXPECT_EQ(tools::twirlix::animation_suffixes(), suffixes);
  EXPECT_EQ(tools::twirlix::animation_words(), words);
  const std::string help = tools::twirlix::animation_options_help();
  std::size_t at = 0;
  for (const AnimationFormat& format : formats) {
    at = help.find("  --out " + std::string(format.word) + " ", at);
    EXPECT_NE(at, std::string::npos) << format.word;
  }
  EXPECT_NE(help.find(suffixes + "; any"), std::string::npos) << help;
  for (std::size_t line = 0, next; line < help.size(); line = next + 1) {
    next = help.find('\n', line);
    EXPECT_LE(next - line, 94u) << help.substr(line, next - line);
  }
}

}  // namespace
