// A look at a package's file before it goes to the system's loader. The loader maps the file's
// segments into memory and touches them, so a file cut short inside a segment (a copy that
// stopped half way, a full disk) ends the process with SIGBUS inside dlopen instead of failing.
// This reads the ELF file header, the program headers and the section header table's place, and
// finds such a file: every range they name must lie inside the file.
//
// Only files of this host's ELF class and byte order are looked into; anything else is left to
// the loader, which refuses it cleanly. The file could still be cut between this look and the
// loading, or while it is loaded; that is not guarded against.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace host {

// nullopt when nothing is wrong that the loader would crash on; otherwise the reason, in words
// ("it is cut short: its contents reach byte 2097928, the file has 209792").
std::optional<std::string> library_file_fault(const std::filesystem::path& file);

}  // namespace host
