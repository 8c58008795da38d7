// The package loader: brings a package of our host class library — a shared library — into the
// process, checks it, runs its initialisation and its Register procedures, and takes it out again.
// Linux (dlopen) and Windows (LoadLibrary); main thread only, like the rest of the host.
//
// Where the host ends and a package begins. A package holds the component and the effect engine
// and nothing of the host class library or the platform layer. Its references to those
// (TComponent, TForm, RegisterComponents, MessageDlg, the Win32 calls ...) stay undefined in the
// library and are bound at load time to the host program's own, which the program exports: it is
// linked with ENABLE_EXPORTS and with the host and platform libraries whole (twirlix_export_host
// in package/packages.cmake). So the process has one class registry, one palette, one MessageDlg
// presenter and one Display, and a class reference such as TForm::StaticClass() is the same
// pointer on both sides, as the class-testing cast needs. A table of host functions handed to
// Initialize was the other way; it would have needed an entry for every host function and class
// reference the component touches, with a second, unused copy of the host in each package
// behind it. A program that loads packages must not contain the component itself, whose symbols
// would then stand in for the package's.
//
// On Windows a DLL cannot leave references open for its host to bind: there the host and platform
// libraries are one DLL of their own, TwirlixHost.dll, which the packages import and the host
// program links, so the process again has one registry, palette, presenter and Display
// (package/windows_packages.cmake). A loader that is not in TwirlixHost.dll (a program linked to
// the SDK's libtwirlix_host.dll, or with the host linked in) refuses a package that brings
// TwirlixHost.dll in: its Register would register nothing this loader sees.
//
// A package is opened with RTLD_NOW | RTLD_LOCAL: every symbol is bound at once, so a missing one
// is a clear error at load rather than a crash later, and packages never bind to one another
// (the three generations' packages all define TTwirlix).
//
// Loading checks, in this order: the file exists; it is not cut short (library_file_check.h);
// it is a shared library (on Windows, one whose host is this loader's) that exports
// GetPackageInfoTable, Initialize and Finalize; its table has our signature and layout and is
// well formed; it is not loaded already; every package it requires is one this host provides
// (see provided_packages); its generation is the host's; no module of it is contained in a
// package already loaded (SysInit aside, which every package contains). Then Initialize runs,
// then the Register of each contained module that exports one (as `Module::Register()`), in the
// order of the table. The classes they register belong to the package. A fault at any step raises
// EPackageError naming the file and the reason, and leaves nothing behind: the classes registered
// so far are taken back, Finalize runs if Initialize did, and the library is closed. A fault in
// an entry point is what it reported at its boundary (host/packages/package_fault.h) or the
// exception that left it.
//
// Unloading is the reverse: the package's classes leave the palette and the class registry,
// Finalize runs (a fault in it is reported, since unloading raises nothing), the library is
// closed and leaves the process (packages are built without STB_GNU_UNIQUE symbols, which would
// pin them), so that loading it again starts afresh. Every instance of the package's classes must
// be destroyed before, since their code goes with the library.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/api.h"
#include "host/objects/TObject.h"
#include "host/packages/package_info.h"
#include "host/packages/resources.h"

namespace host {

class TWIRLIX_HOST_API EPackageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The packages a host of a generation provides: 7 gives rtl70 and vcl70, 6 rtl60 and vcl60, 5
// vcl50 alone. Raises std::invalid_argument for any other generation.
TWIRLIX_HOST_API std::vector<std::string> provided_packages(int generation);

class TWIRLIX_HOST_API LoadedPackage {
 public:
  ~LoadedPackage();  // unloads: see above
  LoadedPackage(const LoadedPackage&) = delete;
  LoadedPackage& operator=(const LoadedPackage&) = delete;

  const std::filesystem::path& file() const { return file_; }
  const PackageInfoTable& info() const { return *table_; }
  std::string name() const { return table_->name; }
  // The description as the designer shows it, in UTF-8: the "DESCRIPTION" resource, or the
  // text among the options when there is none.
  std::string description() const;
  std::vector<std::string> modules() const;
  std::vector<std::string> required_packages() const;
  // What the package's Register procedures registered, in order.
  const std::vector<TClass>& classes() const { return classes_; }
  bool owns(TClass cls) const;

  std::optional<ResourceBytes> find_resource(std::string_view type, std::string_view name) const;

 private:
  friend class PackageLoader;
  struct LibraryCloser {
    void operator()(void* handle) const;
  };

  LoadedPackage(std::filesystem::path file, std::unique_ptr<void, LibraryCloser> library);
  void read_entry_points();
  void start();
  void run_register(const char* module);
  void take_back_classes();

  std::unique_ptr<void, LibraryCloser> library_;  // first: closed after everything else
  std::filesystem::path file_;
  const PackageInfoTable* table_ = nullptr;
  PackageInitializeProc initialize_ = nullptr;
  PackageFinalizeProc finalize_ = nullptr;
  bool initialized_ = false;
  std::vector<TClass> classes_;
};

class TWIRLIX_HOST_API PackageLoader {
 public:
  // A host of that generation (5, 6 or 7; std::invalid_argument otherwise).
  explicit PackageLoader(int generation);
  ~PackageLoader();  // unloads every package, the last loaded first
  PackageLoader(const PackageLoader&) = delete;
  PackageLoader& operator=(const PackageLoader&) = delete;

  int generation() const { return generation_; }

  // Loads, checks, initialises and registers; raises EPackageError (see above).
  const LoadedPackage& load(const std::filesystem::path& file);
  // Raises EPackageError when no package of that name is loaded.
  void unload(std::string_view package_name);

  // The installed packages in the order they were loaded.
  std::vector<const LoadedPackage*> packages() const;
  const LoadedPackage* find(std::string_view package_name) const;
  const LoadedPackage* owner_of(TClass cls) const;

  // The palette bitmap of a class: the BITMAP resource named after the class in capitals, from
  // the package that registered it; nullopt when no loaded package registered the class or the
  // package has no such bitmap.
  std::optional<ResourceBytes> palette_bitmap(TClass cls) const;

 private:
  void check_fits(const LoadedPackage& package) const;

  int generation_;
  std::vector<std::string> provided_;
  std::vector<std::unique_ptr<LoadedPackage>> packages_;
};

// The symbol under which a module exports its Register procedure: the mangled name of
// `module::Register()`, e.g. "_ZN9Twirlixd78RegisterEv" for module Twirlixd7.
TWIRLIX_HOST_API std::string register_symbol(std::string_view module);

}  // namespace host
