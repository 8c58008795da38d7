/*
 * Loads packages into one host loader and reports refusals as designer failures. Packages given to
 * the constructor go through install at once, while ensure_packages falls back to default_package
 * only if none was named and none is loaded. Before the loader sees a path, install checks what
 * kind of file is there, so that a directory or a dangling link gets its own explanation.
 */
#include "tools/designer/session.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>

#include "tools/common/file_kind.h"
#include "tools/common/tool_error.h"

namespace tools::designer {

namespace {

// Why `file` cannot be a package, when something other than a regular file is there: the loader
// says only that there is no such file.
std::optional<std::string> not_a_package_file(const std::filesystem::path& file) {
  struct stat info {};
  if (::lstat(file.c_str(), &info) != 0) return std::nullopt;  // the loader says why
  if (S_ISLNK(info.st_mode)) {
    // lstat described the link itself; stat follows it and overwrites info, so the mode tested
    // next is the target's. If it fails, errno tells a loop from a missing target.
    if (::stat(file.c_str(), &info) == 0) {
      if (S_ISREG(info.st_mode)) return std::nullopt;
      return "it is a symbolic link to " + tools::common::file_kind(info.st_mode) +
             ", not a package file";
    }
    if (errno == ELOOP) return "it is a symbolic link in a loop of links";
    if (errno == ENOENT) return "it is a symbolic link to nothing";
    return "it is a symbolic link that cannot be followed: " + std::string(std::strerror(errno));
  }
  if (S_ISREG(info.st_mode)) return std::nullopt;
  return "it is " + tools::common::file_kind(info.st_mode) + ", not a package file";
}

}  // namespace

const host::LoadedPackage& Session::install(const std::filesystem::path& file) {
  if (const std::optional<std::string> why = not_a_package_file(file))
    throw tools::common::failure("Cannot load package " + file.string() + ": " + *why);
  try {
    return loader_.load(file);
  } catch (const host::EPackageError& error) {
    throw tools::common::failure(error.what());
  }
}

Session::Session(int generation, const std::vector<std::filesystem::path>& named_packages)
    : loader_(generation), named_(!named_packages.empty()) {
  for (const std::filesystem::path& file : named_packages) install(file);
}

void Session::ensure_packages() {
  // Packages added by install count too, so the default does not join ones already chosen, and a
  // repeated call does nothing.
  if (named_ || !loader_.packages().empty()) return;
  const int generation = loader_.generation();
  const std::optional<std::filesystem::path> file = default_package(generation);
  if (!file)
    throw tools::common::failure(
        "no package named, and PacTwirlixD" + std::to_string(generation) +
        ".so is not next to the designer nor where the packages were built; name one "
        "with --package FILE");
  install(*file);
}

std::optional<std::filesystem::path> default_package(int generation) {
  // Generation 7, for example, looks for PacTwirlixD7.so.
  const std::string file_name = "PacTwirlixD" + std::to_string(generation) + ".so";
  std::vector<std::filesystem::path> places;
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) places.push_back(self.parent_path() / file_name);
#ifdef TWIRLIX_INSTALLED_PACKAGE_DIR
  // Here error still holds the result of read_symlink; without the program's own path there is no
  // directory to start from.
  if (!error) places.push_back(self.parent_path() / TWIRLIX_INSTALLED_PACKAGE_DIR / file_name);
#endif
#ifdef TWIRLIX_PACKAGE_DIR
  places.push_back(std::filesystem::path(TWIRLIX_PACKAGE_DIR) / file_name);
#endif
  // Places are tried in the order added and the first regular file wins. Passing error makes a
  // place that cannot be examined count as a miss instead of throwing.
  for (const std::filesystem::path& place : places)
    if (std::filesystem::is_regular_file(place, error)) return place;
  return std::nullopt;
}

}  // namespace tools::designer
