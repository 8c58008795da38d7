// The properties as options, taken from the component's property table: one option per property
// named after it, a help line for each, a value of the property's own kind, and the values
// assigned through the table's setters.
#include "tools/common/properties/property_options.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "component/TTwirlix.h"
#include "host/objects/TForm.h"
#include "host/objects/published_property.h"
#include "platform/display.h"
#include "tools/common/tool_error.h"

namespace {

// Filled on the first call and kept for the program's life, so every walk over it sees the same
// entries in the same order, which the name and help tests below compare against.
const std::vector<host::PublishedProperty>& table() {
  static const std::vector<host::PublishedProperty> properties =
      host::all_published(TTwirlix::StaticClass());
  return properties;
}

TEST(PropertyOptions, EachIsNamedAfterItsProperty) {
  // A hyphen goes before each capital after the first and the rest is lowercased: FileNamerastr
  // has capitals F and N only, so it gives file-namerastr.
  EXPECT_EQ(tools::common::option_name("WdminCreate"), "wdmin-create");
  EXPECT_EQ(tools::common::option_name("DobsleepClose"), "dobsleep-close");
  EXPECT_EQ(tools::common::option_name("FileNamerastr"), "file-namerastr");
  std::vector<std::string> expected;
  for (const host::PublishedProperty& property : table())
    expected.push_back("--" + tools::common::option_name(property.name));
  // This option stands for no entry of the table. The vectors are compared element by element, so
  // it has to come after all the properties.
  expected.push_back("--turns");
  EXPECT_EQ(tools::common::property_option_names(), expected);
}

// Every property of the table has a line of its own in the help, with words that say what it
// does, in the table's order.
TEST(PropertyOptions, TheHelpHasALineForEveryPropertyInTheTablesOrder) {
  const std::string help = tools::common::property_options_help();
  // Starting at 0 also means that the first option line cannot open the help: some text must come
  // before it.
  std::size_t at = 0;
  for (const host::PublishedProperty& property : table()) {
    SCOPED_TRACE(property.name);
    // The newline in front and the space behind pin the whole option name, so a name that begins a
    // longer one is not found on the longer one's line.
    const std::size_t line = help.find("\n  --" + tools::common::option_name(property.name) + " ");
    ASSERT_NE(line, std::string::npos);
    EXPECT_GT(line, at);
    at = line;
    const std::string text = help.substr(line + 1, help.find('\n', line + 1) - line - 1);
    // An assertion that ends the test, because the next check indexes the text at 23.
    ASSERT_GT(text.size(), 24u) << text;
    EXPECT_NE(text[23], ' ') << text;  // words in the help's column
  }
}

// Parsing and conversion happen in one call, so a bad value throws out of here whichever of the
// two steps refuses it.
tools::common::PropertyValues read(const std::vector<std::string>& words) {
  return tools::common::read_property_options(
      tools::common::parse_arguments(words, tools::common::property_option_rules()));
}

TEST(PropertyOptions, AValueIsReadAsItsPropertysKindInTheKindsWholeRange) {
  const tools::common::PropertyValues values =
      read({"--wdmin-create", "65535", "--dobwd-create", "-2147483648", "--dobyg-create", "0.25",
            "--dobsleep-close", "4294967295", "--file-namesize", "Размер.sss"});
  // Only the five options given may appear; a default filled in for another property would raise
  // the count.
  EXPECT_EQ(values.given.size(), 5u);
  EXPECT_EQ(values.given.at("WdminCreate"), host::PropertyValue(std::uint16_t{65535}));
  // Written as a subtraction because 2147483648 does not fit an int, and the minus sign applies
  // only after the literal is read.
  EXPECT_EQ(values.given.at("DobwdCreate"), host::PropertyValue(std::int32_t{-2147483647 - 1}));
  EXPECT_EQ(values.given.at("DobygCreate"), host::PropertyValue(0.25));
  EXPECT_EQ(values.given.at("DobsleepClose"), host::PropertyValue(std::uint32_t{4294967295u}));
  EXPECT_EQ(values.given.at("FileNamesize"),
            host::PropertyValue(std::string("\xD0\xE0\xE7\xEC\xE5\xF0.sss")));  // Windows-1251
  // One step outside each range (65536, -1 for an unsigned kind, 2147483648), then a word where a
  // number belongs.
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"--wdmin-create", "65536"},
        std::vector<std::string>{"--dobsleep-create", "-1"},
        std::vector<std::string>{"--dobwd-close", "2147483648"},
        std::vector<std::string>{"--dobyg-close", "turn"}}) {
    EXPECT_THROW(read(words), tools::common::ToolError) << words[0] << " " << words[1];
  }
}

TEST(PropertyOptions, TheValuesGivenAreAssignedThroughTheSetters) {
  // Declared before the form, so it is destroyed after the form.
  const platform::DisplayScope display(platform::make_headless_display(200, 150));
  host::TForm form(nullptr);
  form.SetBounds(10, 10, 120, 90);
  TTwirlix& twirlix = host::make_owned<TTwirlix>(form);
  tools::common::assign_properties(
      twirlix, read({"--wdmin-create", "40", "--dobwd-create", "4", "--dobsleep-close", "7",
                     "--file-namerastr", "a.rrr"}));
  EXPECT_EQ(twirlix.WdminCreate(), 40);
  EXPECT_EQ(twirlix.DobwdCreate(), 4);
  EXPECT_EQ(twirlix.DobsleepClose(), 7u);
  EXPECT_EQ(twirlix.FileNamerastr(), "a.rrr");
  // A value a setter refuses is a usage error, the others assigned.
  try {
    tools::common::assign_properties(twirlix,
                                     read({"--dobwd-close", "0", "--dobsleep-create", "3"}));
    // Records the failure without leaving the test, so the check after the catch still runs.
    ADD_FAILURE() << "DobwdClose 0 was taken";
  } catch (const tools::common::ToolError& error) {
    EXPECT_EQ(error.code(), tools::common::ExitCode::usage);
    EXPECT_NE(std::string(error.what()).find("DobwdClose cannot be 0"), std::string::npos)
        << error.what();
  }
  EXPECT_EQ(twirlix.DobsleepCreate(), 3u);
}

}  // namespace
