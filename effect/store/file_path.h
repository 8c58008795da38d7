// Where the two files of the stored pair lie: the temporary directory, one backslash, then the
// name, joined afresh at every use so that a changed name counts at once. The directory already
// ends in a separator, so the path holds two in a row; the file system takes them as one.
#pragma once

#include <optional>
#include <string>

#include "effect/api.h"

namespace effect::store {

// The longest path OpenFile takes: its OFSTRUCT holds 128 characters, the terminator included.
inline constexpr std::size_t longest_pair_file_path = 127;

// Whether `name` names a file inside the directory: the name itself, or one with directory parts
// below it (`sub\Rastr.rrr`), taken as given. The name comes from a form file or a command line,
// so it must not reach out of the directory: a leading separator (either slash), a drive ("C:"),
// or a part that means the directory above (".."; also ". ." or "... ", which Windows trims to
// it) is refused, and so is a name that ends in a separator or is only "." (no file).
bool stays_in_store(const std::string& name);

// nullopt when there is no place for the file: `temp_dir` is empty (no private temporary
// directory was found, so nothing is stored and nothing is found; never the current directory),
// the name does not stay inside the directory, the joined path is longer than OpenFile takes, or it
// holds a NUL, which would cut it short and name another file.
TWIRLIX_EFFECT_API std::optional<std::string> pair_file_path(const std::string& temp_dir,
                                                             const std::string& name);

}  // namespace effect::store
