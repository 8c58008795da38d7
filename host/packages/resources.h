// The host's resource lookup: the named resources a loaded package carries in its information
// table (host/package_info.h), found by type and name as the platform finds them — ASCII case
// ignored, so "ttwirlix" finds "TTWIRLIX". The bytes belong to the package and are valid while it
// is loaded.
//
// Also the readers of the two resources the designer shows: a package's "DESCRIPTION" (RCDATA,
// UTF-16) and its version resource (host/version_info.h).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/api.h"
#include "host/packages/package_info.h"

namespace host {

using ResourceBytes = std::span<const unsigned char>;

TWIRLIX_HOST_API std::span<const PackageResource> package_resources(const PackageInfoTable& table);

TWIRLIX_HOST_API std::optional<ResourceBytes> find_resource(const PackageInfoTable& table,
                                                            std::string_view type,
                                                            std::string_view name);

TWIRLIX_HOST_API bool same_resource_name(std::string_view a, std::string_view b);

// The description resource as UTF-8, or nullopt when the package has none.
TWIRLIX_HOST_API std::optional<std::string> description_resource(const PackageInfoTable& table);

}  // namespace host
