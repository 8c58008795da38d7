/*
 * Checks the tables through which a class's properties are read and set by name. Each entry holds
 * a name, a kind, and a getter and setter that work on any object passed in, so both the value's
 * kind and the object's class are checked at the call. Inherited properties are part of a class's
 * table.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/objects/published_property.h"
#include "tests/host/test_classes.h"

namespace {

using host::PropertyKind;
using host::PropertyValue;
using host_test::Probe;

// Copies the names out, because callers pass a temporary table that is gone after the statement.
std::vector<std::string> names(const std::vector<host::PublishedProperty>& properties) {
  std::vector<std::string> out;
  for (const auto& p : properties) out.push_back(p.name);
  return out;
}

TEST(PublishedProperty, AFormPublishesItsRectangleInOrder) {
  EXPECT_EQ(names(host::all_published(host::TForm::StaticClass())),
            (std::vector<std::string>{"Left", "Top", "Width", "Height"}));
  // A derived class without properties of its own shows the inherited ones.
  EXPECT_EQ(names(host::all_published(host_test::TMainForm::StaticClass())),
            (std::vector<std::string>{"Left", "Top", "Width", "Height"}));
}

TEST(PublishedProperty, GetsAndSetsThroughTheClassesOwnMembers) {
  Probe probe(nullptr);
  const auto table = host::all_published(Probe::StaticClass());
  ASSERT_EQ(table.size(), 5u);
  // One value for each property in table order, each of the exact type its kind requires. The size
  // check above keeps the index in range.
  const std::vector<PropertyValue> values{std::uint16_t{65535}, std::int32_t{-7}, 2.5,
                                          std::uint32_t{4294967295u}, std::string("\xC0\xFF")};
  for (std::size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(table[i].name);
    EXPECT_EQ(table[i].kind, host::kind_of(values[i]));
    table[i].set(probe, values[i]);
    EXPECT_EQ(table[i].get(probe), values[i]);
  }
  // One entry for each set, in table order; the getters add nothing.
  EXPECT_EQ(probe.calls(), (std::vector<std::string>{"Small", "Signed", "Real", "Large", "Text"}));
}

TEST(PublishedProperty, RefusesAValueOfAnotherKindOrAnObjectOfAnotherClass) {
  Probe probe(nullptr);
  host::TComponent plain(nullptr);
  // Found in spite of the lower case, while the longer name below must not match.
  const std::optional<host::PublishedProperty> small =
      host::find_published(Probe::StaticClass(), "small");
  ASSERT_TRUE(small.has_value());
  EXPECT_FALSE(host::find_published(Probe::StaticClass(), "Smaller").has_value());
  // The value 1 would fit in 16 bits, but a value of another kind is refused and not converted,
  // and the setter is not reached.
  EXPECT_THROW(small->set(probe, PropertyValue{std::int32_t{1}}), std::invalid_argument);
  EXPECT_TRUE(probe.calls().empty());
  EXPECT_THROW(small->set(plain, PropertyValue{std::uint16_t{1}}), host::EInvalidCast);
  EXPECT_THROW(small->get(plain), host::EInvalidCast);
}

}  // namespace
