/*
 * Checks class lookup by name, with and without an exception for unknown names, and the rules for
 * registering a class twice or under a taken name.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "host/objects/class_registry.h"
#include "host/objects/filer_error.h"
#include "tests/host/test_classes.h"

namespace {

using host_test::Registered;

TEST(ClassRegistry, KnowsTForm) {
  EXPECT_EQ(host::find_class("TForm"), host::TForm::StaticClass());
}

TEST(ClassRegistry, FindsARegisteredClassByNameIgnoringCase) {
  EXPECT_EQ(host::find_class("TProbe"), nullptr);
  {
    const Registered probe(host_test::Probe::StaticClass());
    EXPECT_EQ(host::find_class("TProbe"), host_test::Probe::StaticClass());
    EXPECT_EQ(host::find_class("tprobe"), host_test::Probe::StaticClass());
    EXPECT_EQ(host::get_class("TPROBE"), host_test::Probe::StaticClass());
    // Registering the same class again is accepted and must not add a second entry.
    host::register_class(host_test::Probe::StaticClass());  // again: nothing changes
    const auto all = host::registered_classes();
    EXPECT_EQ(std::count(all.begin(), all.end(), host_test::Probe::StaticClass()), 1);
  }
  // The Registered scope has ended and taken the class away, so find_class gives null where
  // get_class throws.
  EXPECT_EQ(host::find_class("TProbe"), nullptr);
  EXPECT_THROW(host::get_class("TProbe"), host::EClassNotFound);
}

TEST(ClassRegistry, RefusesAnotherClassUnderANameTaken) {
  // The name differs from TForm only in case, so the clash check must ignore case as lookup does.
  static const host::ClassInfo impostor{"tform", host::TComponent::StaticClass()};
  EXPECT_THROW(host::register_class(&impostor), host::EFilerError);
  EXPECT_EQ(host::find_class("TForm"), host::TForm::StaticClass());
  EXPECT_THROW(host::register_class(nullptr), std::invalid_argument);
}

}  // namespace
