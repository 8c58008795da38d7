// Removing a file of the user's own, by a path in the form the files services take (a backslash
// is a separator on every system). Only a regular file the user owns is removed; a link is never
// followed (a link in its place is left alone, as is a directory, a device or another user's
// file), so nothing outside the named file can be removed through it.
#pragma once

#include <string>

#include "platform/api.h"

namespace platform {

enum class Removal {
  removed,
  absent,   // nothing by that name: nothing to remove
  refused,  // not the user's own regular file, or the system would not remove it
};

TWIRLIX_PLATFORM_API Removal remove_own_file(const std::string& path);

}  // namespace platform
