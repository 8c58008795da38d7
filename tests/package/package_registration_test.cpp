// Each of the three packages, loaded as a real shared library by the host's loader: what it
// registers, what it tells about itself, what it exports, and that unloading takes it all back.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "host/objects/TComponent.h"
#include "host/objects/class_registry.h"
#include "host/packages/package_loader.h"
#include "host/packages/palette.h"
#include "host/packages/resources.h"
#include "host/text/cp1251.h"
#include "tests/support/package_builds.h"
#include "tests/support/test_names.h"

namespace {

using package_test::PackageBuild;

constexpr const char* description_utf8 = "Компонент TTwirlix";

class PackageRegistration : public ::testing::TestWithParam<PackageBuild> {
 protected:
  void SetUp() override { ASSERT_EQ(host::find_class("TTwirlix"), nullptr); }
  // The loader unloads what it loaded; nothing of the package stays in the registry.
  void TearDown() override {
    loader_.reset();
    EXPECT_EQ(host::find_class("TTwirlix"), nullptr);
  }
  host::PackageLoader& loader() { return *loader_; }

  host::PaletteScope palette_;
  std::optional<host::PackageLoader> loader_{std::in_place, GetParam().generation};
};

TEST_P(PackageRegistration, RegisterPutsExactlyTTwirlixOnNewComponentInOneCall) {
  const host::LoadedPackage& package = loader().load(GetParam().file);

  const host::TClass cls = host::find_class("TTwirlix");
  ASSERT_NE(cls, nullptr);
  EXPECT_EQ(cls->name, "TTwirlix");
  EXPECT_TRUE(cls->inherits_from(host::TComponent::StaticClass()));
  EXPECT_EQ(host::palette().pages(), (std::vector<host::PalettePage>{{"NewComponent", {cls}}}));
  EXPECT_EQ(host::palette().registrations(),
            (std::vector<host::ComponentRegistration>{{"NewComponent", {cls}}}));
  EXPECT_EQ(package.classes(), std::vector<host::TClass>{cls});
  EXPECT_EQ(loader().owner_of(cls), &package);
}

TEST_P(PackageRegistration, TheItemIsDrawnWithTheBitmapNamedAfterTheClassInCapitals) {
  const host::LoadedPackage& package = loader().load(GetParam().file);
  const std::optional<host::ResourceBytes> bitmap =
      loader().palette_bitmap(host::find_class("TTwirlix"));
  ASSERT_TRUE(bitmap.has_value());

  // Stored under exactly that name, as a bitmap.
  std::vector<const host::PackageResource*> named;
  for (const host::PackageResource& resource : host::package_resources(package.info()))
    if (std::string(resource.name) == "TTWIRLIX") named.push_back(&resource);
  ASSERT_EQ(named.size(), 1u);
  EXPECT_STREQ(named.front()->type, "BITMAP");
  EXPECT_EQ(bitmap->data(), named.front()->data);
  EXPECT_EQ(bitmap->size(), named.front()->size);
}

TEST_P(PackageRegistration, TheDescriptionReadsTheSameAsResourceAndAmongTheOptions) {
  const host::LoadedPackage& package = loader().load(GetParam().file);
  EXPECT_EQ(package.description(), description_utf8);
  EXPECT_EQ(host::description_resource(package.info()), description_utf8);
  EXPECT_EQ(host::cp1251_to_utf8(package.info().description), description_utf8);

  // 16-bit characters in the resource ("К" is U+041A), single bytes in the options (0xCA).
  const std::optional<host::ResourceBytes> raw =
      package.find_resource(host::resource_type_rcdata, "DESCRIPTION");
  ASSERT_TRUE(raw.has_value());
  ASSERT_EQ(raw->size(), 2 * (18 + 1));  // with its terminating zero
  EXPECT_EQ((*raw)[0], 0x1A);
  EXPECT_EQ((*raw)[1], 0x04);
  EXPECT_EQ(static_cast<unsigned char>(package.info().description[0]), 0xCA);
}

TEST_P(PackageRegistration, ItsTableNamesItsModulesRequirementsAndOptions) {
  const PackageBuild& build = GetParam();
  const host::LoadedPackage& package = loader().load(build.file);
  const host::PackageInfoTable& table = package.info();
  EXPECT_EQ(package.name(), build.package_module);
  EXPECT_EQ(table.generation, build.generation);
  EXPECT_EQ(package.modules(),
            (std::vector<std::string>{"SysInit", build.component_module, build.registration_module,
                                      build.package_module}));
  EXPECT_EQ(package.required_packages(), build.required);
  // Both design and run time (neither flag), never rebuilt implicitly.
  EXPECT_EQ(table.options, host::package_never_build);
  // Loading and unloading run no work of the package's own.
  for (std::size_t i = 0; i < table.module_count; ++i) {
    EXPECT_EQ(table.modules[i].initialize, nullptr) << table.modules[i].name;
    EXPECT_EQ(table.modules[i].finalize, nullptr) << table.modules[i].name;
  }
}

TEST_P(PackageRegistration, UnloadingTakesTheClassOffThePaletteAndOutOfTheRegistry) {
  loader().load(GetParam().file);
  loader().unload(GetParam().package_module);
  EXPECT_TRUE(host::palette().pages().empty());
  EXPECT_TRUE(host::palette().registrations().empty());
  EXPECT_EQ(host::find_class("TTwirlix"), nullptr);
  EXPECT_TRUE(loader().packages().empty());
  // The library has left the process, so a new load initialises it afresh.
  void* const still_there = dlopen(GetParam().file, RTLD_NOW | RTLD_NOLOAD);
  EXPECT_EQ(still_there, nullptr);
  if (still_there != nullptr) dlclose(still_there);

  // And it can be installed again.
  loader().load(GetParam().file);
  EXPECT_NE(host::find_class("TTwirlix"), nullptr);
  loader().unload(GetParam().package_module);
}

// What the library exports by qualified name, and that it holds no copy of the host: a host
// symbol found through the library's own handle would be a second class registry or palette.
TEST_P(PackageRegistration, ExportsItsEntryPointsTheClassAndItsMethodsButNoHost) {
  const PackageBuild& build = GetParam();
  const std::unique_ptr<void, int (*)(void*)> library(dlopen(build.file, RTLD_NOW | RTLD_LOCAL),
                                                      &dlclose);
  ASSERT_NE(library, nullptr) << dlerror();
  std::vector<std::string> exported = {
      "GetPackageInfoTable",
      "Initialize",
      "Finalize",
      host::register_symbol(build.registration_module),
      "_ZN8TTwirlix11StaticClassEv",  // the class reference
      "_ZTI8TTwirlix",                // its type information
      "_ZTV8TTwirlix",
      "_ZN8TTwirlixC1EPN4host10TComponentE",
      "_ZN8TTwirlix13Rotate_CreateEv",
      "_ZN8TTwirlix13Rotate_ResizeEv",
      "_ZN8TTwirlix11Write_RastrEv",
      "_ZN8TTwirlix12Rotate_CloseEv",
      "_ZN8TTwirlix13Rotate_ClosesEv",
      "_ZNK8TTwirlix12GetFormWidthEv",
      "_ZNK8TTwirlix13GetFormHeightEv",
      "_ZNK8TTwirlix11GetFormLeftEv",
      "_ZNK8TTwirlix10GetFormTopEv",
      "_ZN8TTwirlix14SetWdminCreateEt",
      "_ZN8TTwirlix14SetDobwdCreateEi",
      "_ZN8TTwirlix14SetDobygCreateEd",
      "_ZN8TTwirlix13SetWdminCloseEt",
      "_ZN8TTwirlix13SetDobwdCloseEi",
      "_ZN8TTwirlix13SetDobygCloseEd",
      "_ZN8TTwirlix16SetFileNamerastrERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE",
      "_ZN8TTwirlix15SetFileNamesizeERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE",
  };
  for (const std::string& symbol : exported)
    EXPECT_NE(dlsym(library.get(), symbol.c_str()), nullptr) << symbol;
  EXPECT_EQ(host::register_symbol(build.registration_module),
            std::string("_ZN9") + build.registration_module + "8RegisterEv");

  const std::vector<std::string> host_symbols = {
      "_ZN4host5TForm11StaticClassEv",
      "_ZN4host10TComponent11StaticClassEv",
      "_ZN4host7paletteEv",
      "_ZN4host14register_classEPKNS_9ClassInfoE",
  };
  for (const std::string& symbol : host_symbols)
    EXPECT_EQ(dlsym(library.get(), symbol.c_str()), nullptr) << symbol;
}

INSTANTIATE_TEST_SUITE_P(AllGenerations, PackageRegistration,
                         ::testing::ValuesIn(package_test::package_builds()),
                         twirlix_test::NameFromPrintTo());

}  // namespace
