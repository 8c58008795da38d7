// The user's private temporary directory on a shared base such as /tmp: "<base>/twirlix-<uid>",
// made with mode 0700 when missing, and trusted only when it is a real directory (not a link)
// owned by the user that no group or other user can write to. Anyone may create a name in a
// shared base first, so every check is made on what is actually there.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace platform::layer {

// The directory without a trailing separator, or nothing when it cannot be made or trusted.
std::optional<std::string> private_temp_dir(const std::string& base, uid_t user);

// What GetTempPathA gives, ending in "/": $TMPDIR when it is an absolute path, otherwise the
// private directory under /tmp. Nothing when neither can be had.
std::optional<std::string> temp_directory();

}  // namespace platform::layer
