// The user's private temporary directory on a shared base such as /tmp: "<base>/twirlix-<uid>",
// made with mode 0700 when missing, and trusted only when it is a real directory (not a link)
// owned by the user that no group or other user can write to. Anyone may create a name in a
// shared base first, so every check is made on what is actually there.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace platform::layer {

// The directory without a trailing separator, or nothing when it cannot be made or trusted (then
// `why`, when given, tells it in a sentence).
std::optional<std::string> private_temp_dir(const std::string& base, uid_t user,
                                            std::string* why = nullptr);

// What GetTempPathA gives, ending in "/": $TMPDIR when it is an absolute path, otherwise the
// private directory under /tmp. $TMPDIR is checked as a store the user names is: a directory
// others may write to (TMPDIR=/tmp) is used through the private directory of ours under it, and
// another user's is refused. Nothing, and why reported (platform/why_report.h), when none can
// be had.
std::optional<std::string> temp_directory();

}  // namespace platform::layer
