#include "host/packages/package_fault.h"

#include <utility>

#include "host/dialogs/message_dlg.h"

namespace host {
namespace {

PackageFaultScope*& innermost_scope() {
  static PackageFaultScope* scope = nullptr;
  return scope;
}

std::string text_or_empty(const char* text) {
  return text != nullptr ? std::string(text) : std::string();
}

}  // namespace

std::string describe(const PackageFault& fault) {
  return fault.package + ": " + fault.entry_point + " failed: " + fault.what;
}

void report_package_fault(const char* package, const char* entry_point, const char* what) noexcept {
  try {
    PackageFault fault{text_or_empty(package), text_or_empty(entry_point), text_or_empty(what)};
    if (PackageFaultScope* scope = innermost_scope()) {
      if (!scope->fault_) scope->fault_ = std::move(fault);
      return;
    }
    MessageDlg(describe(fault), mtError, {mbOK}, 0);
  } catch (...) {
    // Out of memory, or a presenter that raised: nothing is left that could report it, and the
    // caller is a package's boundary, which must return normally.
  }
}

PackageFaultScope::PackageFaultScope() : outer_(std::exchange(innermost_scope(), this)) {}

PackageFaultScope::~PackageFaultScope() {
  innermost_scope() = outer_;
}

}  // namespace host
