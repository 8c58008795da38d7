// Faults at a package's boundary. A package's exported entry points (GetPackageInfoTable,
// Initialize, Finalize and the Register procedures) may be called from plain C, and no C++
// exception can unwind through a C caller: each entry point catches what its work raises and
// hands it here instead. While a PackageFaultScope lives (the package loader opens one around
// every entry point it calls) the first fault is kept in it for the caller to act on; with no
// scope (a program of its own calling the entry points) the fault is reported with MessageDlg as
// an error, with one OK button and help context 0, as the host reports every failure.
// Main thread only, like the rest of the host.
#pragma once

#include <optional>
#include <string>

namespace host {

struct PackageFault {
  std::string package;      // the package module's name
  std::string entry_point;  // e.g. "Initialize" or "Register of Twirlixd7"
  std::string what;         // the exception's message, Windows-1251
};

// "PacTwirlixD6: Register of Twirlixd6 failed: A class named TTwirlix already exists".
std::string describe(const PackageFault& fault);

// Never raises: it is called from inside a catch block at the package's boundary. Null texts are
// taken as empty.
void report_package_fault(const char* package, const char* entry_point, const char* what) noexcept;

// Collects the faults reported while it lives; scopes nest, the innermost collects.
class PackageFaultScope {
 public:
  PackageFaultScope();
  ~PackageFaultScope();
  PackageFaultScope(const PackageFaultScope&) = delete;
  PackageFaultScope& operator=(const PackageFaultScope&) = delete;

  // The first fault reported in the scope, if any.
  const std::optional<PackageFault>& fault() const { return fault_; }

 private:
  friend void report_package_fault(const char*, const char*, const char*) noexcept;
  std::optional<PackageFault> fault_;
  PackageFaultScope* outer_;
};

}  // namespace host
