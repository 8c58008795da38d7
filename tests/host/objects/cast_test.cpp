/*
 * Checks the cast and the class references it relates to. The cast goes by the object's class at
 * run time: it succeeds for that class and its ancestors, raises for others and passes null
 * through. ClassInfo records are linked by parent pointers up to TObject.
 */
#include <gtest/gtest.h>

#include "host/objects/TForm.h"
#include "tests/host/test_classes.h"

namespace {

using host::as;
using host::EInvalidCast;
using host::TComponent;
using host::TForm;

TEST(Cast, LetsANullThrough) {
  TComponent* nothing = nullptr;
  EXPECT_EQ(as<TForm>(nothing), nullptr);
}

TEST(Cast, GivesTheObjectForItsClassAndItsAncestors) {
  host_test::TMainForm form(nullptr);
  // The static type is only TComponent here, so the casts below must ask the object itself.
  TComponent* component = &form;
  EXPECT_EQ(as<host_test::TMainForm>(component), &form);
  EXPECT_EQ(as<TForm>(component), &form);
  EXPECT_EQ(as<TComponent>(component), &form);
  EXPECT_EQ(as<host::TObject>(component), &form);
}

TEST(Cast, RaisesForAnObjectOfAnotherClass) {
  TComponent plain(nullptr);
  TForm form(nullptr);
  EXPECT_THROW(as<TForm>(static_cast<TComponent*>(&plain)), EInvalidCast);
  // A base class is not one of its descendants.
  EXPECT_THROW(as<host_test::TMainForm>(static_cast<TComponent*>(&form)), EInvalidCast);
  // The same check has to hold through a pointer to const.
  const TComponent& const_plain = plain;
  EXPECT_THROW(as<TForm>(&const_plain), EInvalidCast);
}

TEST(ClassReference, NamesItsClassAndParents) {
  const host_test::TMainForm form(nullptr);
  EXPECT_EQ(form.ClassName(), "TMainForm");
  EXPECT_EQ(form.ClassType()->parent, TForm::StaticClass());
  EXPECT_EQ(TForm::StaticClass()->parent, TComponent::StaticClass());
  EXPECT_EQ(TComponent::StaticClass()->parent, host::TObject::StaticClass());
  EXPECT_TRUE(form.InheritsFrom(TComponent::StaticClass()));
  EXPECT_FALSE(TComponent(nullptr).InheritsFrom(TForm::StaticClass()));
}

}  // namespace
