/*
 * Checks the component as the class system sees it: the table of published properties, creation
 * through the class registry, and writing through the table instead of the C++ setters. The
 * table's order and kinds are part of what is fixed here.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "component/TTwirlix.h"
#include "component/twirlix_class.h"
#include "component_fixture.h"
#include "host/objects/class_registry.h"
#include "host/objects/published_property.h"

namespace {

using component_test::ComponentTest;
using host::PropertyKind;

TEST(TwirlixClass, PublishesItsTenPropertiesInTableOrder) {
  const host::TClass cls = TTwirlix::StaticClass();
  EXPECT_EQ(cls->name, "TTwirlix");
  EXPECT_EQ(cls->parent, host::TComponent::StaticClass());
  std::vector<std::pair<std::string, PropertyKind>> table;
  // Pairs of name and kind let one comparison catch a missing, extra, reordered or retyped
  // property.
  for (const auto& p : host::all_published(cls)) table.emplace_back(p.name, p.kind);
  const std::vector<std::pair<std::string, PropertyKind>> expected{
      {"WdminCreate", PropertyKind::UInt16},   {"DobwdCreate", PropertyKind::Int32},
      {"DobygCreate", PropertyKind::Double},   {"DobsleepCreate", PropertyKind::UInt32},
      {"WdminClose", PropertyKind::UInt16},    {"DobwdClose", PropertyKind::Int32},
      {"DobygClose", PropertyKind::Double},    {"DobsleepClose", PropertyKind::UInt32},
      {"FileNamerastr", PropertyKind::String}, {"FileNamesize", PropertyKind::String}};
  EXPECT_EQ(table, expected);
}

TEST_F(ComponentTest, IsMadeOnAFormThroughItsRegisteredClassReference) {
  register_twirlix_class();
  // The second call shows that registering again does no harm.
  register_twirlix_class();
  const host::TClass cls = host::find_class("TTwirlix");
  ASSERT_EQ(cls, TTwirlix::StaticClass());
  // The form owns what is created, so nothing is deleted here.
  host::TComponent& made = cls->create(form_);
  EXPECT_EQ(made.ClassType(), cls);
  EXPECT_EQ(form_.Components(0), &made);
  EXPECT_EQ(host::as<TTwirlix>(&made)->WdminCreate(), 1000);
}

TEST_F(ComponentTest, ThePublishedSettersAreTheCheckedOnes) {
  TTwirlix t(&form_);
  const auto table = host::all_published(TTwirlix::StaticClass());
  const host::PublishedProperty* dobwd = host::find_published(table, "DobwdCreate");
  ASSERT_NE(dobwd, nullptr);
  // The value carries the property's exact type, Int32. Zero is refused: the default of 1 stays
  // and one message box is recorded, whereas -5 below is stored.
  dobwd->set(t, std::int32_t{0});
  EXPECT_EQ(t.DobwdCreate(), 1);
  EXPECT_EQ(messages_.calls().size(), 1u);
  dobwd->set(t, std::int32_t{-5});
  EXPECT_EQ(dobwd->get(t), host::PropertyValue(std::int32_t{-5}));
}

}  // namespace
