// The package information table: what a package of our host class library tells the loader about
// itself through its exported GetPackageInfoTable. Shared by the host's loader and the packages.
//
// A package is a shared library exporting three C entry points — GetPackageInfoTable, Initialize
// and Finalize (PackageEntryPoints below) — and, for each contained module that registers
// components, that module's `Register` under its qualified C++ name `Module::Register()`. The
// table is plain data with static storage in the package: names, the contained modules in the
// order of their initialisation with their hooks, the packages it requires, its options, its
// description (Windows-1251) and its resources. Everything it points at lives as long as the
// package is loaded. The table carries a signature and a layout number, so that the loader can
// refuse a library that only happens to export a function of that name, or one built against
// another layout.
//
// Limits: one layout (package_info_layout); resource names and types are ASCII.
#pragma once

#include <cstddef>
#include <cstdint>

namespace host {

constexpr std::uint32_t package_info_signature = 0x4B505754;  // "TWPK" read as little-endian
constexpr std::uint32_t package_info_layout = 1;

// A module contained in a package. A null hook means the module has no initialisation (or
// finalisation) of its own.
struct PackageModuleEntry {
  const char* name;
  void (*initialize)();
  void (*finalize)();
};

// Option flags of a package. Neither design_only nor run_only: the package serves both the
// designer and running applications.
enum PackageOption : std::uint32_t {
  package_design_only = 1u << 0,
  package_run_only = 1u << 1,
  package_never_build = 1u << 2,  // rebuilt only on explicit request, never implicitly
};

// Resource types as a resource script names them.
inline constexpr const char* resource_type_bitmap = "BITMAP";    // a DIB, without file header
inline constexpr const char* resource_type_rcdata = "RCDATA";    // raw bytes
inline constexpr const char* resource_type_version = "VERSION";  // a VS_VERSIONINFO block

// One resource: a type, a name (compared without regard to ASCII case, as resource names are)
// and its bytes.
struct PackageResource {
  const char* type;
  const char* name;
  const unsigned char* data;
  std::size_t size;
};

struct PackageInfoTable {
  std::uint32_t signature;            // package_info_signature
  std::uint32_t layout;               // package_info_layout
  const char* name;                   // the package module's name, e.g. "PacTwirlixD7"
  int generation;                     // of the host class library it was built for
  const PackageModuleEntry* modules;  // contained modules, in the order of initialisation
  std::size_t module_count;
  const char* const* required_packages;
  std::size_t required_count;
  std::uint32_t options;    // PackageOption flags
  const char* description;  // Windows-1251, as among the package options
  const PackageResource* resources;
  std::size_t resource_count;
};

// The C names and types of the package's entry points.
namespace package_entry {
inline constexpr const char* get_info_table = "GetPackageInfoTable";
inline constexpr const char* initialize = "Initialize";
inline constexpr const char* finalize = "Finalize";
}  // namespace package_entry
extern "C" {
using GetPackageInfoTableProc = const PackageInfoTable* (*)();
using PackageInitializeProc = void (*)();
using PackageFinalizeProc = void (*)();
using PackageRegisterProc = void (*)();
}

// What a package's Initialize and Finalize do with their modules: the initialisations in table
// order, the finalisations in the reverse order.
inline void initialize_modules(const PackageInfoTable& table) {
  for (std::size_t i = 0; i < table.module_count; ++i)
    if (table.modules[i].initialize != nullptr) table.modules[i].initialize();
}
inline void finalize_modules(const PackageInfoTable& table) {
  for (std::size_t i = table.module_count; i-- > 0;)
    if (table.modules[i].finalize != nullptr) table.modules[i].finalize();
}

}  // namespace host
