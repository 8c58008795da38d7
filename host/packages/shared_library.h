// The system's loader of shared libraries as the package loader needs it: open a library by its
// path with every symbol bound at once, look up an exported symbol by name, close it. On Linux
// dlopen (RTLD_NOW | RTLD_LOCAL, so packages never bind to one another); on Windows LoadLibraryExW,
// which looks for the DLLs a package imports beside the package first.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace host::shared_library {

// The library, or null with the system's reason in `error`.
void* open(const std::filesystem::path& file, std::string& error);
// Whether a library of that path is in the process already (it would only be shared, not loaded).
bool is_loaded(const std::filesystem::path& file);
void* symbol(void* library, const char* name);
void close(void* library);

// On Windows the packages import the host from TwirlixHost.dll. Once one is loaded: the name of
// the module this loader is in when that is another one (libtwirlix_host.dll, or a program with
// the host linked in), whose class registry the package cannot see; nullopt when they are one.
// Always nullopt on Linux, where a package binds to the host of the program that loads it.
std::optional<std::string> host_apart_from_packages();

}  // namespace host::shared_library
