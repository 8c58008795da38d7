// What the file services open and replace: only the user's own regular file with one name.
// Nothing is opened through a link (a reparse point), a directory, a device (a name such as "NUL"
// or "COM1" opens one) or a file that a second name shares, so no link in the directory can make
// us read or write a file that lies elsewhere or is another's. A symbolic link in a target's place
// is no file of ours either, but it may be replaced: the rename replaces the link itself and never
// writes through it.
//
// Under Wine a symbolic link of the Unix file system is no reparse point: Wine follows it and
// reports the file it leads to. What shows it is the open file's final path
// (GetFinalPathNameByHandleW), which Wine gives as the path of the file the link leads to: a file
// is taken only when its final path is the one its name gives, so no link is followed there
// either. (Wine's MoveFileExW moves what such a link leads to, not the link.)
#pragma once

#include <optional>
#include <string>

#include "platform/windows/files/unique_handle.h"
#include "platform/windows/files/user_security.h"

namespace platform::windows {

// Whether the open file is the user's own regular file (no directory, no reparse point, no
// device) with one name; the last error tells why not.
bool own_single_file(HANDLE file, const UserSecurity& user);

// Opens `path` (OPEN_EXISTING, never through a reparse point nor, under Wine, a Unix link) and
// insists on the user's own regular file with one name; invalid otherwise, the last error
// telling why.
UniqueHandle open_own_file(const std::wstring& path, DWORD access, DWORD share,
                           const UserSecurity& user);

// The open file's or directory's final path, full and without the "\\?\" prefix; nullopt when
// the system cannot tell it.
std::optional<std::wstring> final_path(HANDLE file);

// The final path of the directory at `path`, opened without following a reparse point; nullopt
// when it is no real directory.
std::optional<std::wstring> final_directory_path(const std::wstring& path);

// Whether the open file is the very file `path` names, reached through no link at its name: its
// final path is that of `path`'s directory with `path`'s last part.
bool opened_as_named(HANDLE file, const std::wstring& path);

// Whether `path` may be replaced: nothing is there, a symbolic link to a file is there, or the
// user's own regular file with one name. Never a directory, a device or a file shared with another
// name or owned by another user.
bool replaceable_target(const std::wstring& path, const UserSecurity& user);

}  // namespace platform::windows
