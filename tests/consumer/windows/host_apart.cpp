// A program that loads a package with the SDK's libtwirlix_host.dll rather than TwirlixHost.dll,
// the DLL the packages import: the process then has two class registries, and the package's
// Register would fill the one this program never reads. The loader must refuse the package, and
// say how to link the host instead. Exits 0 when it does.
//
//   host_apart PACKAGE_DIR
#include <cstdio>
#include <string>

#include <twirlix/host/objects/class_registry.h>
#include <twirlix/host/packages/package_loader.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: host_apart PACKAGE_DIR\n");
    return 2;
  }
  host::PackageLoader loader(7);
  try {
    loader.load(std::string(argv[1]) + "/PacTwirlixD7.dll");
  } catch (const host::EPackageError& error) {
    const std::string why = error.what();
    const bool named = why.find("TwirlixHost.dll") != std::string::npos &&
                       why.find("libtwirlix_host.dll") != std::string::npos;
    std::printf("%s\nhost apart: %s\n", why.c_str(),
                named ? "refused" : "FAILED: refused unclearly");
    return named && host::find_class("TTwirlix") == nullptr ? 0 : 1;
  }
  std::printf("host apart: FAILED: the package was loaded into a registry apart from its own\n");
  return 1;
}
