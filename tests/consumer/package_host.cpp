// A program of one's own that hosts the installed packages, as the designer does: it loads each
// generation's package and finds that it registered TTwirlix. Exits 0 when all three do.
#include <cstdio>
#include <exception>
#include <string>

#include <twirlix/host/objects/TObject.h>
#include <twirlix/host/packages/package_loader.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: package_host PACKAGE_DIR\n");
    return 2;
  }
  for (const int generation : {7, 6, 5}) {
    const std::string file =
        std::string(argv[1]) + "/PacTwirlixD" + std::to_string(generation) + ".so";
    try {
      host::PackageLoader loader(generation);
      const host::LoadedPackage& package = loader.load(file);
      const bool registered =
          package.classes().size() == 1 && package.classes().front()->name == "TTwirlix";
      std::printf("%s: %s\n", package.name().c_str(), registered ? "TTwirlix" : "no TTwirlix");
      if (!registered) return 1;
    } catch (const std::exception& error) {
      std::printf("FAILED: %s: %s\n", file.c_str(), error.what());
      return 1;
    }
  }
  return 0;
}
