#include "host/objects/class_registry.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "host/objects/TForm.h"
#include "host/objects/filer_error.h"
#include "host/objects/identifier.h"

namespace host {
namespace {

std::vector<TClass>& registry() {
  // Built on first use, so a registration made during static initialization finds the list ready.
  static std::vector<TClass> classes{TForm::StaticClass()};
  return classes;
}

}  // namespace

void register_class(TClass cls) {
  if (cls == nullptr) throw std::invalid_argument("register_class: no class given");
  if (const TClass known = find_class(cls->name)) {
    if (known == cls) return;
    throw EFilerError("A class named " + cls->name + " already exists");
  }
  registry().push_back(cls);
}

void unregister_class(TClass cls) {
  // Compares pointers, not names, so another class of the same name stays registered.
  std::erase(registry(), cls);
}

TClass find_class(std::string_view name) {
  for (const TClass cls : registry())
    if (same_identifier(cls->name, name)) return cls;
  return nullptr;
}

TClass get_class(std::string_view name) {
  if (const TClass cls = find_class(name)) return cls;
  throw EClassNotFound("Class " + std::string(name) + " not found");
}

std::vector<TClass> registered_classes() {
  return registry();
}

}  // namespace host
