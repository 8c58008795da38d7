/*
 * Collects published properties along a class's chain of parents and finds one by name, ignoring
 * ASCII case.
 */
#include "host/objects/published_property.h"

#include "host/objects/identifier.h"

namespace host {

const char* kind_name(PropertyKind kind) {
  switch (kind) {
    case PropertyKind::UInt16:
      return "UInt16";
    case PropertyKind::Int32:
      return "Int32";
    case PropertyKind::Double:
      return "Double";
    case PropertyKind::UInt32:
      return "UInt32";
    case PropertyKind::String:
      return "String";
  }
  return "?";
}

std::vector<PublishedProperty> all_published(TClass cls) {
  if (cls == nullptr) return {};
  // The recursion ends at a null class and puts the parent's list first: for C derived from B
  // derived from A, the order is A's, B's, C's.
  std::vector<PublishedProperty> properties = all_published(cls->parent);
  if (cls->published != nullptr)
    for (PublishedProperty& property : cls->published()) properties.push_back(std::move(property));
  return properties;
}

const PublishedProperty* find_published(const std::vector<PublishedProperty>& properties,
                                        std::string_view name) {
  for (const PublishedProperty& property : properties)
    if (same_identifier(property.name, name)) return &property;
  return nullptr;
}

std::optional<PublishedProperty> find_published(TClass cls, std::string_view name) {
  const std::vector<PublishedProperty> properties = all_published(cls);
  // The table is local and gone on return, so the property is handed out as a copy.
  if (const PublishedProperty* found = find_published(properties, name)) return *found;
  return std::nullopt;
}

}  // namespace host
