// The package module (PacTwirlixD7, PacTwirlixD6 or PacTwirlixD5): the package's main module,
// which holds nothing but its entry points. The loader reads the table from
// GetPackageInfoTable, then calls Initialize, then the Register of each contained module that
// has one; at unload it calls Finalize.
//
// No module of the package has initialisation or finalisation of its own, so both entry points
// walk the module list and find nothing to run. Finalize also undoes what Register did: the host
// outlives the package, and a class reference left in its registry would point into a library
// that is gone (the next registration, of any package, reads every registered class's name).
// No entry point lets an exception out (package/boundary.h): GetPackageInfoTable then gives null.

#include "host/packages/package_info.h"
#include "package/boundary.h"
#include "package/description.h"
#include "package/package_names.h"
#include "package/package_resources.h"
#include "package/registration_module.h"

namespace twirlix_package {
namespace {

// In the order of initialisation: the start-up module first, then each module after the
// modules it uses, the package module last.
constexpr host::PackageModuleEntry modules[] = {
    {startup_module, nullptr, nullptr},
    {component_module, nullptr, nullptr},
    {registration_module, nullptr, nullptr},
    {package_module, nullptr, nullptr},
};

// Generation 5 has no separate run-time library package.
#if TWIRLIX_GENERATION == 5
constexpr const char* required_packages[] = {"vcl50"};
#else
constexpr const char* required_packages[] = {"rtl" TWIRLIX_TEXT(TWIRLIX_GENERATION) "0",
                                             "vcl" TWIRLIX_TEXT(TWIRLIX_GENERATION) "0"};
#endif

const host::PackageInfoTable& info_table() {
  static const host::PackageInfoTable table = [] {
    const auto resources = package_resources();
    return host::PackageInfoTable{
        .signature = host::package_info_signature,
        .layout = host::package_info_layout,
        .name = package_module,
        .generation = generation,
        .modules = modules,
        .module_count = std::size(modules),
        .required_packages = required_packages,
        .required_count = std::size(required_packages),
        .options = host::package_never_build,
        .description = description_cp1251.data(),
        .resources = resources.data(),
        .resource_count = resources.size(),
    };
  }();
  return table;
}

}  // namespace
}  // namespace twirlix_package

extern "C" {

const host::PackageInfoTable* GetPackageInfoTable() noexcept {
  const host::PackageInfoTable* table = nullptr;
  twirlix_package::guarded(host::package_entry::get_info_table,
                           [&] { table = &twirlix_package::info_table(); });
  return table;
}

void Initialize() noexcept {
  twirlix_package::guarded(host::package_entry::initialize,
                           [] { host::initialize_modules(twirlix_package::info_table()); });
}

// Everything is undone even when a step raises: the library is about to go.
void Finalize() noexcept {
  twirlix_package::guarded(host::package_entry::finalize,
                           [] { twirlix_package::take_back_registration(); });
  twirlix_package::guarded(host::package_entry::finalize,
                           [] { host::finalize_modules(twirlix_package::info_table()); });
}
}
