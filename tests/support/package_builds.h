// The three package builds as the tests know them: the test programs that load them (the package
// tests, the designer's) are told where they were built, as PACKAGE_D7_FILE and its kin.
#pragma once

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace package_test {

struct PackageBuild {
  int generation;
  const char* file;
  const char* package_module;
  const char* component_module;
  const char* registration_module;
  std::vector<std::string> required;
};

inline const std::vector<PackageBuild>& package_builds() {
  static const std::vector<PackageBuild> builds = {
      {7, PACKAGE_D7_FILE, "PacTwirlixD7", "Twirlixd7_", "Twirlixd7", {"rtl70", "vcl70"}},
      {6, PACKAGE_D6_FILE, "PacTwirlixD6", "Twirlixd6_", "Twirlixd6", {"rtl60", "vcl60"}},
      {5, PACKAGE_D5_FILE, "PacTwirlixD5", "Twirlixd5_", "Twirlixd5", {"vcl50"}},
  };
  return builds;
}

inline const PackageBuild& build_of(int generation) {
  for (const PackageBuild& build : package_builds())
    if (build.generation == generation) return build;
  throw std::invalid_argument("no package build of that generation");
}

inline void PrintTo(const PackageBuild& build, std::ostream* out) {
  *out << build.package_module;
}

}  // namespace package_test
