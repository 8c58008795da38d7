#include "host/packages/package_loader.h"

// Packages are shared libraries: ELF objects through dlopen on Linux, DLLs through LoadLibrary on
// Windows (host/packages/shared_library.h).
#include <algorithm>
#include <system_error>
#include <utility>

#include "host/objects/class_registry.h"
#include "host/objects/identifier.h"
#include "host/packages/library_file_check.h"
#include "host/packages/package_fault.h"
#include "host/packages/palette.h"
#include "host/packages/shared_library.h"
#include "host/text/cp1251.h"

namespace host {
namespace {

// Far more than any package holds; a bigger count is a damaged table.
constexpr std::size_t most_table_entries = 1024;
// Several loaded packages may contain this module: check_fits leaves it out of its search for
// modules contained twice.
constexpr std::string_view startup_module = "SysInit";

[[noreturn]] void refuse(const std::filesystem::path& file, const std::string& why) {
  throw EPackageError("Cannot load package " + file.string() + ": " + why);
}

// Puts commas between the names and "and" before the last: three names a, b, c give "a, b and c",
// and one name stands alone.
std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
    text += names[i];
  }
  return text;
}

bool contains_name(const std::vector<std::string>& names, std::string_view name) {
  return std::any_of(names.begin(), names.end(),
                     [&](const std::string& known) { return same_identifier(known, name); });
}

// The null test must come first, because making a string_view from a null pointer is undefined.
bool named(const char* text) {
  return text != nullptr && is_identifier(text);
}

// The signature is tested first, then the layout, since the remaining fields can only be relied on
// once the layout is known to match.
void check_identity(const std::filesystem::path& file, const PackageInfoTable& table) {
  if (table.signature != package_info_signature)
    refuse(file, "its information table lacks the package signature");
  if (table.layout != package_info_layout)
    refuse(file, "its information table has layout " + std::to_string(table.layout) +
                     "; this host reads layout " + std::to_string(package_info_layout));
  if (!named(table.name)) refuse(file, "its information table has no valid package name");
}

void check_modules(const std::filesystem::path& file, const PackageInfoTable& table) {
  if (table.modules == nullptr || table.module_count == 0 ||
      table.module_count > most_table_entries)
    refuse(file, "its information table lists no modules, or too many");
  for (std::size_t i = 0; i < table.module_count; ++i)
    if (!named(table.modules[i].name)) refuse(file, "a module in its table has no valid name");
}

// A null list is accepted as long as its count is 0. The count is bounded before the loop, so a
// damaged one does not send it far outside the array.
void check_required(const std::filesystem::path& file, const PackageInfoTable& table) {
  if ((table.required_packages == nullptr && table.required_count != 0) ||
      table.required_count > most_table_entries)
    refuse(file, "its list of required packages is damaged");
  for (std::size_t i = 0; i < table.required_count; ++i)
    if (!named(table.required_packages[i]))
      refuse(file, "a required package in its table has no valid name");
}

// An empty resource may have null data; a null type or name is refused, whatever the size.
void check_resources(const std::filesystem::path& file, const PackageInfoTable& table) {
  if ((table.resources == nullptr && table.resource_count != 0) ||
      table.resource_count > most_table_entries)
    refuse(file, "its list of resources is damaged");
  for (std::size_t i = 0; i < table.resource_count; ++i) {
    const PackageResource& resource = table.resources[i];
    if (resource.type == nullptr || resource.name == nullptr ||
        (resource.data == nullptr && resource.size != 0))
      refuse(file, "a resource in its table is damaged");
  }
}

// Everything the host reads from the table later is checked here, once.
void check_table(const std::filesystem::path& file, const PackageInfoTable* table) {
  if (table == nullptr) refuse(file, "GetPackageInfoTable gave no table");
  check_identity(file, *table);
  check_modules(file, *table);
  check_required(file, *table);
  check_resources(file, *table);
}

// Runs one of the package's entry points and gives what went wrong in it: a fault it reported at
// its boundary, or an exception that left it (a package that does not guard its boundary).
// `unknown` is the text for an exception that carries none.
template <class Call>
std::optional<std::string> fault_of(Call&& call, const std::string& unknown) {
  // The scope must be open before the call, so that a fault reported at the boundary lands here
  // and not in a message box. An exception that gets out takes precedence over a reported fault.
  // The text is returned as a copy, since the scope ends with this function.
  PackageFaultScope scope;
  try {
    call();
  } catch (const std::exception& error) {
    return std::string(error.what());
  } catch (...) {
    return unknown;
  }
  if (scope.fault()) return scope.fault()->what;
  return std::nullopt;
}

// Callers must test the result for null before they call through it.
template <class Proc>
Proc entry_point(void* library, const char* name) {
  return reinterpret_cast<Proc>(shared_library::symbol(library, name));
}

}  // namespace

// Gives the Itanium C++ ABI name of Module::Register() without parameters, each part preceded by
// its length: Twirlixd7 has 9 characters and becomes _ZN9Twirlixd78RegisterEv.
std::string register_symbol(std::string_view module) {
  return "_ZN" + std::to_string(module.size()) + std::string(module) + "8RegisterEv";
}

// The names check_fits accepts as requirements. An unknown generation raises
// std::invalid_argument, so no PackageLoader can be constructed for it.
std::vector<std::string> provided_packages(int generation) {
  switch (generation) {
    case 5:
      return {"vcl50"};
    case 6:
      return {"rtl60", "vcl60"};
    case 7:
      return {"rtl70", "vcl70"};
  }
  throw std::invalid_argument("no host of generation " + std::to_string(generation) +
                              "; there are 5, 6 and 7");
}

// --- LoadedPackage ------------------------------------------------------------------------------

void LoadedPackage::LibraryCloser::operator()(void* handle) const {
  shared_library::close(handle);
}

LoadedPackage::LoadedPackage(std::filesystem::path file,
                             std::unique_ptr<void, LibraryCloser> library)
    : library_(std::move(library)), file_(std::move(file)) {}

// The order matters: the classes leave the palette and the registry first, then Finalize runs, and
// the library is closed only when library_ is destroyed after this body. A package whose
// Initialize failed gets no Finalize.
LoadedPackage::~LoadedPackage() {
  take_back_classes();
  if (!initialized_) return;
  // Nothing can be raised from here: a failed Finalize is reported, and the library goes anyway.
  if (const std::optional<std::string> fault = fault_of(finalize_, "an exception of unknown type"))
    report_package_fault(table_->name, package_entry::finalize, fault->c_str());
}

// All three entry points are looked up before any is called, so a library that is no package is
// refused without running its functions. The table is checked before anything else reads it.
void LoadedPackage::read_entry_points() {
  const auto get_table =
      entry_point<GetPackageInfoTableProc>(library_.get(), package_entry::get_info_table);
  initialize_ = entry_point<PackageInitializeProc>(library_.get(), package_entry::initialize);
  finalize_ = entry_point<PackageFinalizeProc>(library_.get(), package_entry::finalize);
  if (get_table == nullptr || initialize_ == nullptr || finalize_ == nullptr)
    refuse(file_,
           "it is not a package: it does not export GetPackageInfoTable, Initialize and Finalize");
  if (const std::optional<std::string> fault =
          fault_of([&] { table_ = get_table(); }, "an exception of unknown type"))
    refuse(file_, std::string(package_entry::get_info_table) + " failed: " + *fault);
  check_table(file_, table_);
}

void LoadedPackage::start() {
  if (const std::optional<std::string> fault =
          fault_of(initialize_, "an exception of unknown type"))
    refuse(file_, std::string(package_entry::initialize) + " failed: " + *fault);
  // Set before the Register procedures run: if one of them fails, the destructor still calls
  // Finalize to match the Initialize that succeeded.
  initialized_ = true;
  for (const std::string& module : modules()) run_register(module.c_str());
}

// Finds out which classes a module registers by comparing the registry before and after the call.
void LoadedPackage::run_register(const char* module) {
  const auto register_proc =
      entry_point<PackageRegisterProc>(library_.get(), register_symbol(module).c_str());
  if (register_proc == nullptr) return;  // a module that registers nothing
  const std::vector<TClass> before = registered_classes();
  const auto adopt_new_classes = [&] {
    for (const TClass cls : registered_classes())
      if (std::find(before.begin(), before.end(), cls) == before.end()) classes_.push_back(cls);
  };
  const std::string failed = std::string("Register of ") + module + " failed";
  // The empty text marks an exception without a message, so the refusal then ends at "failed" with
  // no colon after it.
  const std::optional<std::string> fault = fault_of(register_proc, "");
  // Must come before the refusal: a Register that fails half way may have registered classes
  // already, and the destructor takes back only those in classes_.
  adopt_new_classes();
  if (fault) refuse(file_, fault->empty() ? failed : failed + ": " + *fault);
}

// Goes through the classes in the reverse of the order they were adopted, each leaving the palette
// before the registry. Clearing the list makes a repeated call harmless.
void LoadedPackage::take_back_classes() {
  for (auto it = classes_.rbegin(); it != classes_.rend(); ++it) {
    palette().remove(*it);
    unregister_class(*it);
  }
  classes_.clear();
}

// A description among the resources wins over the one in the table, which is converted from
// Windows-1251 to UTF-8. With neither, the result is empty.
std::string LoadedPackage::description() const {
  if (std::optional<std::string> text = description_resource(*table_)) return *text;
  return table_->description != nullptr ? cp1251_to_utf8(table_->description) : std::string();
}

std::vector<std::string> LoadedPackage::modules() const {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < table_->module_count; ++i)
    names.emplace_back(table_->modules[i].name);
  return names;
}

std::vector<std::string> LoadedPackage::required_packages() const {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < table_->required_count; ++i)
    names.emplace_back(table_->required_packages[i]);
  return names;
}

bool LoadedPackage::owns(TClass cls) const {
  return std::find(classes_.begin(), classes_.end(), cls) != classes_.end();
}

std::optional<ResourceBytes> LoadedPackage::find_resource(std::string_view type,
                                                          std::string_view name) const {
  return host::find_resource(*table_, type, name);
}

// --- PackageLoader ------------------------------------------------------------------------------

PackageLoader::PackageLoader(int generation)
    : generation_(generation), provided_(provided_packages(generation)) {}

// Unloads the latest package first. The vector's own destructor does not promise an order for its
// elements.
PackageLoader::~PackageLoader() {
  while (!packages_.empty()) packages_.pop_back();
}

const LoadedPackage& PackageLoader::load(const std::filesystem::path& given) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(given, error)) refuse(given, "there is no such file");
  // The system searches its library path for a bare name; a package is always taken from its file.
  const std::filesystem::path file = std::filesystem::absolute(given, error);
  if (error) refuse(given, error.message());

  // The system's loader would end the process on a file cut short inside a segment.
  if (const std::optional<std::string> fault = library_file_fault(file)) refuse(file, *fault);

  // A library that is in the process already would only be shared, not loaded again.
  const bool present = shared_library::is_loaded(file);

  std::string why;
  void* const handle = shared_library::open(file, why);
  if (handle == nullptr) refuse(file, "it is not a loadable library: " + why);
  std::unique_ptr<LoadedPackage> package(
      new LoadedPackage(file, std::unique_ptr<void, LoadedPackage::LibraryCloser>(handle)));
  // Its Register would fill a class registry this loader never reads: refused before it runs.
  if (const std::optional<std::string> ours = shared_library::host_apart_from_packages())
    refuse(file, "it registers its classes in TwirlixHost.dll, and this package loader is in " +
                     *ours + ", whose class registry is another: link the host as " +
                     "TwirlixHost.dll (Twirlix::package_host, twirlix_export_host)");
  package->read_entry_points();
  if (present) refuse(file, "package " + package->name() + " is loaded already");
  check_fits(*package);
  package->start();
  packages_.push_back(std::move(package));
  return *packages_.back();
}

void PackageLoader::check_fits(const LoadedPackage& package) const {
  std::vector<std::string> missing;
  for (const std::string& required : package.required_packages())
    if (!contains_name(provided_, required)) missing.push_back(required);
  // Requirements are tested before the generation, so the message can name what is missing. On
  // generation 7, a package needing rtl60 and vcl60 is told that this host has rtl70 and vcl70.
  // Other loaded packages do not count as providers.
  if (!missing.empty())
    refuse(package.file(), package.name() + " requires " + joined(missing) +
                               ", which this host (generation " + std::to_string(generation_) +
                               ", with " + joined(provided_) + ") does not provide");
  if (package.info().generation != generation_)
    refuse(package.file(), package.name() + " is built for generation " +
                               std::to_string(package.info().generation) +
                               ", this host is generation " + std::to_string(generation_));
  for (const auto& loaded : packages_) {
    // Catches a second file that carries the name of a loaded package, which the test in load for
    // an already present library does not cover.
    if (same_identifier(loaded->name(), package.name()))
      refuse(package.file(), "package " + package.name() + " is loaded already");
    for (const std::string& module : package.modules())
      if (module != startup_module && contains_name(loaded->modules(), module))
        refuse(package.file(), "it contains module " + module +
                                   ", which is also contained in package " + loaded->name());
  }
}

void PackageLoader::unload(std::string_view package_name) {
  const auto it = std::find_if(packages_.begin(), packages_.end(), [&](const auto& package) {
    return same_identifier(package->name(), package_name);
  });
  if (it == packages_.end())
    throw EPackageError("Cannot unload package " + std::string(package_name) +
                        ": it is not loaded");
  // Erasing runs the package's destructor: its classes are removed, Finalize is called and the
  // library closed. Pointers and references to the package, and the TClass values it registered,
  // must not be used afterwards.
  packages_.erase(it);
}

std::vector<const LoadedPackage*> PackageLoader::packages() const {
  std::vector<const LoadedPackage*> list;
  for (const auto& package : packages_) list.push_back(package.get());
  return list;
}

const LoadedPackage* PackageLoader::find(std::string_view package_name) const {
  for (const auto& package : packages_)
    if (same_identifier(package->name(), package_name)) return package.get();
  return nullptr;
}

// Gives null for a class that no loaded package registered, such as one of the host's own.
const LoadedPackage* PackageLoader::owner_of(TClass cls) const {
  for (const auto& package : packages_)
    if (package->owns(cls)) return package.get();
  return nullptr;
}

std::optional<ResourceBytes> PackageLoader::palette_bitmap(TClass cls) const {
  const LoadedPackage* owner = owner_of(cls);
  if (owner == nullptr) return std::nullopt;
  // Resource names are compared without regard to case, so the class name finds its capitals.
  return owner->find_resource(resource_type_bitmap, cls->name);
}

}  // namespace host
