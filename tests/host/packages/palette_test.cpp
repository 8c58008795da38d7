/*
 * Exercises the host's one shared palette in two ways: through RegisterComponents, which also
 * feeds the class registry, and through direct calls to add and remove. Each test opens a
 * PaletteScope first, so it starts with no pages and the former palette returns at its end.
 * Registry entries are taken out by hand.
 */
#include <gtest/gtest.h>

#include "host/objects/class_registry.h"
#include "host/packages/palette.h"
#include "tests/host/test_classes.h"

namespace {

using host::PalettePage;
using host::TClass;

TClass form_class() {
  return host::TForm::StaticClass();
}
TClass probe_class() {
  return host_test::Probe::StaticClass();
}
TClass component_class() {
  return host::TComponent::StaticClass();
}

TEST(Palette, KeepsPagesAndItemsInTheOrderTheyCame) {
  host::PaletteScope scope;
  host::RegisterComponents("NewComponent", {probe_class()});
  host::RegisterComponents("Standard", {form_class(), component_class()});
  host::RegisterComponents("NewComponent", {probe_class(), form_class()});  // the probe once
  // NewComponent keeps its first place although Standard came before its second call, and that
  // call appends only the form.
  EXPECT_EQ(host::palette().pages(),
            (std::vector<PalettePage>{{"NewComponent", {probe_class(), form_class()}},
                                      {"Standard", {form_class(), component_class()}}}));
  // Registered components can be named in form files.
  EXPECT_EQ(host::find_class("TProbe"), probe_class());
  // Left registered, TProbe would break the next test, which expects find_class to give null.
  host::unregister_class(probe_class());
  host::unregister_class(component_class());
}

TEST(Palette, AListWithANullClassRegistersNothing) {
  host::PaletteScope scope;
  EXPECT_THROW(host::RegisterComponents("NewComponent", {probe_class(), nullptr}),
               std::invalid_argument);
  // The valid probe ahead of the null leaves no trace either: the list is taken whole or refused
  // whole.
  EXPECT_TRUE(host::palette().pages().empty());
  EXPECT_EQ(host::find_class("TProbe"), nullptr);
}

TEST(Palette, RemovingAClassDropsThePageItEmpties) {
  host::PaletteScope scope;
  host::palette().add("A", probe_class());
  host::palette().add("B", probe_class());
  host::palette().add("B", form_class());
  // A held only the probe, so the page goes too; B still has the form and stays.
  host::palette().remove(probe_class());
  EXPECT_EQ(host::palette().pages(), (std::vector<PalettePage>{{"B", {form_class()}}}));
  EXPECT_EQ(host::palette().find_page("A"), nullptr);
}

TEST(Palette, AScopeGivesAnEmptyPaletteAndPutsTheOldOneBack) {
  host::PaletteScope outer;
  host::palette().add("Kept", form_class());
  {
    host::PaletteScope inner;
    EXPECT_TRUE(host::palette().pages().empty());
    host::palette().add("Gone", form_class());
  }
  EXPECT_EQ(host::palette().pages(), (std::vector<PalettePage>{{"Kept", {form_class()}}}));
}

}  // namespace
