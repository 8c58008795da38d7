/*
 * Keeps the components an object owns in one list, in the order they were inserted, searched from
 * the front and destroyed from the back. The owner given to a constructor is only a pointer; a
 * component enters the list through InsertComponent, which make_owned calls.
 */
#include "host/objects/TComponent.h"

#include <stdexcept>

#include "host/objects/class_factory.h"
#include "host/objects/identifier.h"

namespace host {

// Destroys what a derived destructor has not already destroyed; a second call finds the list
// empty.
TComponent::~TComponent() {
  DestroyComponents();
}

TClass TComponent::StaticClass() {
  static const ClassInfo info{"TComponent", TObject::StaticClass(), &create_owned<TComponent>,
                              nullptr, &construct_unowned<TComponent>};
  return &info;
}

TComponent* TComponent::FindComponent(std::string_view name) const {
  if (name.empty()) return nullptr;
  for (const auto& component : components_)
    if (same_identifier(component->Name(), name)) return component.get();
  return nullptr;
}

TComponent& TComponent::InsertComponent(std::unique_ptr<TComponent> component) {
  if (component == nullptr) throw std::invalid_argument("InsertComponent: no component given");
  // The component came in by value, so a refusal also destroys it.
  if (component->Owner() != this)
    throw std::invalid_argument("InsertComponent: " + component->ClassName() +
                                " was made for another owner");
  components_.push_back(std::move(component));
  return *components_.back();
}

void TComponent::DestroyComponents() {
  // Take each one out of the list before it goes, so that the list never names a component
  // that is half destroyed.
  while (!components_.empty()) {
    std::unique_ptr<TComponent> last = std::move(components_.back());
    components_.pop_back();
    last.reset();
  }
}

}  // namespace host
