// The two factories of a ClassInfo for a component class T, which stand in for the host
// library's virtual constructor: create_owned makes a T that its owner holds and destroys,
// construct_unowned a T that the caller holds.
#pragma once

#include <memory>

#include "host/objects/TComponent.h"

namespace host {

template <class T>
TComponent& create_owned(TComponent& owner) {
  return make_owned<T>(owner);
}

template <class T>
std::unique_ptr<TComponent> construct_unowned(TComponent* owner) {
  return std::make_unique<T>(owner);
}

}  // namespace host
