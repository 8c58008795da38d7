/*
 * Gathers the palette bitmap, the description and the version block into one table, built on the
 * first call and reused afterwards.
 */
#include "package/package_resources.h"

#include <array>

#include "package/description.h"
#include "package/palette_bitmap.h"
#include "package/version_resource.h"

namespace twirlix_package {
namespace {

host::PackageResource resource(const char* type, const char* name,
                               std::span<const unsigned char> bytes) {
  return {type, name, bytes.data(), bytes.size()};
}

}  // namespace

std::span<const host::PackageResource> package_resources() {
  // Static because the returned span refers to this array, and the package's info table takes its
  // data pointer from that span.
  static const std::array<host::PackageResource, 3> resources = {
      resource(host::resource_type_bitmap, "TTWIRLIX", palette_bitmap_dib()),
      resource(host::resource_type_rcdata, "DESCRIPTION", description_utf16le),
      resource(host::resource_type_version, "1", version_resource()),
  };
  return resources;
}

}  // namespace twirlix_package
