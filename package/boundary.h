// The boundary of the package's exported entry points. They are called by the host's loader and
// may be called from plain C (a program that loads the library itself and looks the entry points
// up by name), through which no C++ exception can unwind: it would end the process. So each entry
// point runs its work through guarded(), which catches whatever the work raises and hands it to
// the host (host/packages/package_fault.h): the loader then refuses the package with it, and any
// other caller sees it reported as an error.
#pragma once

#include <exception>

#include "host/packages/package_fault.h"
#include "package/package_names.h"

namespace twirlix_package {

// Runs `work`; true when it returned, false when it raised (and the fault was reported).
template <class Work>
bool guarded(const char* entry_point, Work&& work) noexcept {
  try {
    work();
    return true;
  } catch (const std::exception& error) {
    host::report_package_fault(package_module, entry_point, error.what());
  } catch (...) {
    host::report_package_fault(package_module, entry_point, "an exception of unknown type");
  }
  return false;
}

}  // namespace twirlix_package
