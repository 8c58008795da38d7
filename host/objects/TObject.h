// TObject, class references and the class-testing cast of our host class library stand-in.
//
// A class reference (`TClass`) is a pointer to the ClassInfo of a class: its name, its parent, the
// factories that stand in for the library's virtual constructor, and its published properties in
// declared order (host/published_property.h). The class-testing cast `as<T>(object)` lets a
// null through and raises EInvalidCast for an object that is not a T. The class registry
// (host/class_registry.h) finds a class reference by its name.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/api.h"

namespace host {

class TComponent;
class TObject;
struct ClassInfo;
struct PublishedProperty;
using TClass = const ClassInfo*;

struct TWIRLIX_HOST_API ClassInfo {
  std::string name;
  TClass parent = nullptr;
  // The virtual constructor: makes an instance owned by `owner` (see make_owned); null for a
  // class that cannot be made through its class reference.
  TComponent& (*create)(TComponent& owner) = nullptr;
  std::vector<PublishedProperty> (*published)() = nullptr;
  // The same constructor for an instance that nobody owns yet, or that has no owner at all (a
  // form read from a form file); its owner, if any, does not hold it. Null as for `create`.
  std::unique_ptr<TComponent> (*construct)(TComponent* owner) = nullptr;

  bool inherits_from(TClass other) const;
};

class TWIRLIX_HOST_API EInvalidCast : public std::runtime_error {
 public:
  EInvalidCast() : std::runtime_error("Invalid class typecast") {}
};

class TWIRLIX_HOST_API TObject {
 public:
  virtual ~TObject() = default;
  static TClass StaticClass();
  virtual TClass ClassType() const { return StaticClass(); }
  std::string ClassName() const { return ClassType()->name; }
  bool InheritsFrom(TClass other) const { return ClassType()->inherits_from(other); }
};

// The host library's `object as T`: null stays null, an object of another class raises.
template <class T>
T* as(TObject* object) {
  if (object == nullptr) return nullptr;
  if (!object->InheritsFrom(T::StaticClass())) throw EInvalidCast();
  return static_cast<T*>(object);
}
template <class T>
const T* as(const TObject* object) {
  return as<T>(const_cast<TObject*>(object));
}

}  // namespace host
