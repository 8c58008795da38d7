// What the file services open and replace: only the user's own regular file with one name.
// Nothing is opened through a link (a reparse point), a directory, a device (a name such as "NUL"
// or "COM1" opens one) or a file that a second name shares, so no link in the directory can make
// us read or write a file that lies elsewhere or is another's. A symbolic link in a target's place
// is no file of ours either, but it may be replaced: the rename replaces the link itself and never
// writes through it.
//
// Under Wine a symbolic link of the Unix file system is no reparse point: Wine follows it and
// reports the file it leads to, so only what the link leads to can be checked (its other names,
// its owner), and a replacement renames over the link itself, leaving what it led to untouched.
#pragma once

#include <string>

#include "platform/windows/files/unique_handle.h"
#include "platform/windows/files/user_security.h"

namespace platform::windows {

// Whether the open file is the user's own regular file (no directory, no reparse point, no
// device) with one name; the last error tells why not.
bool own_single_file(HANDLE file, const UserSecurity& user);

// Opens `path` (OPEN_EXISTING, never through a reparse point) and insists on the user's own
// regular file with one name; invalid otherwise, the last error telling why.
UniqueHandle open_own_file(const std::wstring& path, DWORD access, DWORD share,
                           const UserSecurity& user);

// Whether `path` may be replaced: nothing is there, a symbolic link to a file is there, or the
// user's own regular file with one name. Never a directory, a device or a file shared with another
// name or owned by another user.
bool replaceable_target(const std::wstring& path, const UserSecurity& user);

}  // namespace platform::windows
