// The resources the package carries, found through the host's resource lookup
// (host/resources.h): the palette bitmap BITMAP "TTWIRLIX", the description RCDATA
// "DESCRIPTION" in UTF-16 and the version resource VERSION "1".
#pragma once

#include <span>

#include "host/packages/package_info.h"

namespace twirlix_package {

std::span<const host::PackageResource> package_resources();

}  // namespace twirlix_package
