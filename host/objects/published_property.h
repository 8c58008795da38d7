// Published properties: what a class offers to the form designer and to form files. Each has a
// name, a kind, a getter and a setter that work on any TObject of the class (or a class derived
// from it); the setter goes through the class's own published setter, with its checks.
// ClassInfo::published gives a class's own properties in declared order; all_published adds the
// inherited ones in front, the root class's first.
//
// Text values are held as Windows-1251 bytes, as the host library holds them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "host/api.h"
#include "host/objects/TObject.h"

namespace host {

// The alternatives of PropertyValue are in the order of PropertyKind.
enum class PropertyKind { UInt16, Int32, Double, UInt32, String };
using PropertyValue = std::variant<std::uint16_t, std::int32_t, double, std::uint32_t, std::string>;

TWIRLIX_HOST_API const char* kind_name(PropertyKind kind);
inline PropertyKind kind_of(const PropertyValue& value) {
  return static_cast<PropertyKind>(value.index());
}

struct PublishedProperty {
  std::string name;
  PropertyKind kind = PropertyKind::Int32;
  // Both raise EInvalidCast for an object of another class; the setter raises
  // std::invalid_argument for a value of another kind.
  std::function<PropertyValue(const TObject&)> get;
  std::function<void(TObject&, const PropertyValue&)> set;
};

// The class's own properties and the inherited ones, the root class's first.
TWIRLIX_HOST_API std::vector<PublishedProperty> all_published(TClass cls);
// The property of that name (compared as identifiers), or null. The pointer is into the table
// given, which must outlive it (a temporary table is refused at compile time).
TWIRLIX_HOST_API const PublishedProperty* find_published(
    const std::vector<PublishedProperty>& properties, std::string_view name);
const PublishedProperty* find_published(std::vector<PublishedProperty>&&,
                                        std::string_view) = delete;
// The property of that name of the class or an ancestor, or none.
TWIRLIX_HOST_API std::optional<PublishedProperty> find_published(TClass cls, std::string_view name);

namespace detail {
template <class V>
constexpr PropertyKind property_kind() {
  using T = std::remove_cvref_t<V>;
  if constexpr (std::is_same_v<T, std::uint16_t>)
    return PropertyKind::UInt16;
  else if constexpr (std::is_same_v<T, std::int32_t>)
    return PropertyKind::Int32;
  else if constexpr (std::is_same_v<T, double>)
    return PropertyKind::Double;
  else if constexpr (std::is_same_v<T, std::uint32_t>)
    return PropertyKind::UInt32;
  else {
    static_assert(std::is_same_v<T, std::string>, "no published property kind for this type");
    return PropertyKind::String;
  }
}
}  // namespace detail

// A property of class C read by a const member function and written by a member function, as
// `make_published<TForm>("Width", &TForm::Width, &TForm::SetWidth)`.
template <class C, class V, class A>
PublishedProperty make_published(std::string name, V (C::*getter)() const, void (C::*setter)(A)) {
  using Value = std::remove_cvref_t<V>;
  static_assert(std::is_same_v<Value, std::remove_cvref_t<A>>, "getter and setter types differ");
  constexpr PropertyKind kind = detail::property_kind<Value>();
  PublishedProperty property;
  property.name = std::move(name);
  property.kind = kind;
  property.get = [getter](const TObject& object) -> PropertyValue {
    return Value((as<C>(&object)->*getter)());
  };
  property.set = [setter, property_name = property.name](TObject& object,
                                                         const PropertyValue& value) {
    const Value* typed = std::get_if<Value>(&value);
    if (typed == nullptr)
      throw std::invalid_argument("property " + property_name + " takes a value of kind " +
                                  kind_name(kind) + ", not " + kind_name(kind_of(value)));
    (as<C>(&object)->*setter)(*typed);
  };
  return property;
}

}  // namespace host
