/*
 * Looks resources up by a linear walk over the table the package carries, comparing type and name
 * without regard to ASCII case. Results are views into that table's data, except the description,
 * which is converted to a new string.
 */
#include "host/packages/resources.h"

#include "host/text/utf16.h"

namespace host {
namespace {

char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

std::span<const PackageResource> package_resources(const PackageInfoTable& table) {
  // A null pointer gives an empty span whatever the count says, so callers can loop without a
  // test.
  if (table.resources == nullptr) return {};
  return {table.resources, table.resource_count};
}

bool same_resource_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

// With duplicate entries the first in table order wins.
std::optional<ResourceBytes> find_resource(const PackageInfoTable& table, std::string_view type,
                                           std::string_view name) {
  for (const PackageResource& resource : package_resources(table))
    if (same_resource_name(resource.type, type) && same_resource_name(resource.name, name))
      return ResourceBytes(resource.data, resource.size);
  return std::nullopt;
}

std::optional<std::string> description_resource(const PackageInfoTable& table) {
  const std::optional<ResourceBytes> bytes =
      find_resource(table, resource_type_rcdata, "DESCRIPTION");
  if (!bytes) return std::nullopt;
  return utf16le_to_utf8(*bytes);
}

}  // namespace host
