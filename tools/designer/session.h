// Session: what one run of the designer works with — a host of the chosen generation and the
// packages loaded into it. A command-line designer keeps nothing between runs, so every run
// installs its packages afresh: those named with --package (and by `install`), or else the
// package of its generation that was built with it (default_package).
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "host/packages/package_loader.h"

namespace tools::designer {

class Session {
 public:
  // Installs the packages named with --package at once.
  Session(int generation, const std::vector<std::filesystem::path>& named_packages);

  // Raises a designer failure saying why the host refused the package.
  const host::LoadedPackage& install(const std::filesystem::path& file);
  // For the commands that work with what is installed: when no package was named, installs the
  // default one, or raises a designer failure when there is none.
  void ensure_packages();

  host::PackageLoader& loader() { return loader_; }
  const host::PackageLoader& loader() const { return loader_; }

 private:
  host::PackageLoader loader_;
  bool named_ = false;
};

// PacTwirlixD<generation>.so next to the designer's own program file, or else in the directory
// the packages were built in; nullopt when neither has it.
std::optional<std::filesystem::path> default_package(int generation);

}  // namespace tools::designer
