// The package's version resource: a VS_VERSIONINFO block as the platform lays it out (see
// host/version_info.h), file and product version 1.0.0.0, one string table and one translation
// for Russian (0x0419) in code page 1251. Of the usual strings only FileVersion and
// ProductVersion hold text ("1.0.0.0"); the others are empty.
#pragma once

#include <span>

namespace twirlix_package {

std::span<const unsigned char> version_resource();

}  // namespace twirlix_package
