// What a C programmer reads beside the header: the version macros agree with the library, and
// the section-3 manual names every function and status the header declares.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <twirlix/version.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "capi/twirlix.h"

namespace {

// The string and the three numbers are compared with the library at run time; the single number
// and the comparison macro are settled while compiling.
TEST(CApiVersion, TheMacrosAreTheLibrarysVersion) {
  EXPECT_STREQ(TWIRLIX_VERSION_STRING, twirlix_version());
  EXPECT_EQ(std::to_string(TWIRLIX_VERSION_MAJOR) + "." + std::to_string(TWIRLIX_VERSION_MINOR) +
                "." + std::to_string(TWIRLIX_VERSION_PATCH),
            twirlix_version());
  // Two decimal digits each for minor and patch: 1.2.3 would give 10203. Either one reaching 100
  // would spill into the part above it.
  static_assert(TWIRLIX_VERSION == TWIRLIX_VERSION_MAJOR * 10000 + TWIRLIX_VERSION_MINOR * 100 +
                                       TWIRLIX_VERSION_PATCH);
  static_assert(TWIRLIX_VERSION_AT_LEAST(1, 0, 0) && !TWIRLIX_VERSION_AT_LEAST(99, 0, 0));
  static_assert(TWIRLIX_VERSION_AT_LEAST(TWIRLIX_VERSION_MAJOR, TWIRLIX_VERSION_MINOR,
                                         TWIRLIX_VERSION_PATCH));
}

// The sources are read where they are, which the Windows build's tests under Wine do not see.
#ifndef _WIN32
std::string source_file(const std::string& path) {
  // EXPECT_NE does not stop the function, so the fallback to "." below keeps a null pointer out of
  // the std::string.
  const char* root = std::getenv("TWIRLIX_SOURCE_DIR");
  EXPECT_NE(root, nullptr);
  std::ifstream in(std::string(root == nullptr ? "." : root) + "/" + path);
  EXPECT_TRUE(in) << path;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Collects the first capture group of each match, so a pattern needs one. A name found several
// times is kept once.
std::set<std::string> matches(const std::string& text, const std::regex& pattern) {
  std::set<std::string> found;
  for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it)
    found.insert((*it)[1]);
  return found;
}

TEST(CApiManual, NamesEveryFunctionAndStatusOfTheHeader) {
  ASSERT_NE(std::getenv("TWIRLIX_SOURCE_DIR"), nullptr) << "ctest sets it to the source tree";
  const std::string header = source_file("capi/twirlix.h");
  const std::string manual = source_file("capi/twirlix-api.3");
  const std::set<std::string> functions =
      matches(header, std::regex(R"(TWIRLIX_CALL\s+(twirlix_[a-z_0-9]+)\s*\()"));
  const std::size_t codes = header.find("typedef int twirlix_status;");
  // The length is an unsigned difference, so the header's first "typedef struct" has to come after
  // the status typedef.
  const std::string status_block = header.substr(codes, header.find("typedef struct") - codes);
  const std::set<std::string> statuses =
      matches(status_block, std::regex(R"(#define\s+(TWIRLIX_[A-Z_]+)\s+[0-9]+\s*(/\*|\n))"));
  // The loops below would pass on empty sets, so these floors catch a pattern that no longer fits
  // the header.
  ASSERT_GT(functions.size(), 30u);
  ASSERT_GT(statuses.size(), 10u);
  // The manual's source writes a hyphen as \-, which is turned back before searching.
  const std::string plain = std::regex_replace(manual, std::regex(R"(\\-)"), "-");
  // The parenthesis ends the name, so twirlix_last_error_english( does not count as a mention of
  // twirlix_last_error.
  for (const std::string& name : functions)
    EXPECT_THAT(plain, ::testing::HasSubstr(name + "(")) << name;
  // A status must stand alone on a bold line of its own; a mention within a sentence is not
  // enough.
  for (const std::string& name : statuses)
    EXPECT_THAT(plain, ::testing::HasSubstr("\n.B " + name + "\n")) << name;
}
#endif  // the manual

}  // namespace
