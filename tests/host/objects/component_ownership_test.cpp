/*
 * Checks who owns a component and when it is destroyed. A component names its owner at
 * construction, but joins the owner's list only when InsertComponent takes the unique_ptr;
 * make_owned does both. Destroying the owner destroys what it holds.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/objects/TForm.h"
#include "tests/host/test_classes.h"

namespace {

using host::TComponent;
using host_test::Logged;

TEST(Ownership, OwnedComponentsGoWithTheirOwnerLastMadeFirst) {
  std::vector<std::string> log;
  {
    auto owner = std::make_unique<Logged>(nullptr, "owner", log);
    for (const char* label : {"first", "second", "third"})
      owner->InsertComponent(std::make_unique<Logged>(owner.get(), label, log));
    EXPECT_EQ(owner->ComponentCount(), 3);
  }
  // The owner's own entry comes first, then its components in reverse order of insertion.
  EXPECT_EQ(log, (std::vector<std::string>{"owner", "third", "second", "first"}));
}

TEST(Ownership, MakeOwnedHandsTheComponentToItsOwner) {
  TComponent owner(nullptr);
  host::TForm& form = host::make_owned<host::TForm>(owner);
  EXPECT_EQ(form.Owner(), &owner);
  ASSERT_EQ(owner.ComponentCount(), 1);
  EXPECT_EQ(owner.Components(0), &form);
}

// The TComponent base is already built with its owner when the body throws, so a base that entered
// itself in the owner's list could leave a dangling entry.
struct Refusing : TComponent {
  explicit Refusing(TComponent* owner) : TComponent(owner) { throw std::runtime_error("no"); }
};

TEST(Ownership, AConstructorThatRaisesLeavesNothingWithTheOwner) {
  TComponent owner(nullptr);
  EXPECT_THROW(host::make_owned<Refusing>(owner), std::runtime_error);
  EXPECT_EQ(owner.ComponentCount(), 0);
}

TEST(Ownership, InsertComponentTakesOnlyWhatWasMadeForThisOwner) {
  TComponent owner(nullptr);
  TComponent other(nullptr);
  EXPECT_THROW(owner.InsertComponent(std::make_unique<TComponent>(&other)), std::invalid_argument);
  EXPECT_THROW(owner.InsertComponent(nullptr), std::invalid_argument);
  EXPECT_EQ(owner.ComponentCount(), 0);
}

TEST(Ownership, FindComponentComparesNamesAsIdentifiers) {
  TComponent owner(nullptr);
  TComponent& named = host::make_owned<TComponent>(owner);
  named.SetName("Twirlix1");
  host::make_owned<TComponent>(owner);  // unnamed
  EXPECT_EQ(owner.FindComponent("TWIRLIX1"), &named);
  EXPECT_EQ(owner.FindComponent("Twirlix2"), nullptr);
  // The unnamed component must not be found by searching for an empty name.
  EXPECT_EQ(owner.FindComponent(""), nullptr);
}

// A component that looks at its owner form while it is destroyed.
struct FormWatcher : TComponent {
  FormWatcher(TComponent* owner, bool& saw_form) : TComponent(owner), saw_form_(saw_form) {}
  // Needs a non-null owner. If the components went only in TComponent's destructor, the owner
  // would by then have stopped being a TForm.
  ~FormWatcher() override { saw_form_ = Owner()->InheritsFrom(host::TForm::StaticClass()); }
  // Refers to the test's flag, which must outlive the watcher.
  bool& saw_form_;
};

TEST(Ownership, AFormsComponentsGoWhileItIsStillAForm) {
  bool saw_form = false;
  {
    host::TForm form(nullptr);
    form.InsertComponent(std::make_unique<FormWatcher>(&form, saw_form));
  }
  EXPECT_TRUE(saw_form);
}

}  // namespace
