// Never run: linking this program against a package and the whole host library fails when the
// package needs a symbol that neither the host, the platform layer nor the system provides. It
// names one of the package's entry points, so that the linker keeps the package and checks it.
#include "host/packages/package_info.h"

extern "C" const host::PackageInfoTable* GetPackageInfoTable();

int main() {
  return GetPackageInfoTable() != nullptr ? 0 : 1;
}
