// TComponent: a named object that may have an owner. An owner destroys the components it owns
// when it is destroyed itself, the last-made first. Unlike the host library, constructing a
// component with an owner does not hand it over: make_owned (or InsertComponent) does.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/api.h"
#include "host/objects/TObject.h"

namespace host {

class TWIRLIX_HOST_API TComponent : public TObject {
 public:
  explicit TComponent(TComponent* owner) : owner_(owner) {}
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }

  TComponent* Owner() const { return owner_; }
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  int ComponentCount() const { return static_cast<int>(components_.size()); }
  // A negative index wraps to one past every size, which at() refuses as it does one too big.
  TComponent* Components(int index) const {
    return components_.at(static_cast<std::size_t>(index)).get();
  }

  // The owned component of that name (compared as identifiers), or null. An empty name finds
  // nothing.
  TComponent* FindComponent(std::string_view name) const;

  // Takes ownership of a component made with this as its owner; raises std::invalid_argument for
  // a null component or one made for another owner.
  TComponent& InsertComponent(std::unique_ptr<TComponent> component);

 protected:
  // Destroys the owned components, the last-made first. A derived class calls it first thing in
  // its destructor, so that its components go while their owner is still of its own class.
  void DestroyComponents();

 private:
  TComponent* owner_;
  std::string name_;
  std::vector<std::unique_ptr<TComponent>> components_;
};

// Makes a T with `owner` as its owner and hands it to the owner, which destroys it with itself.
// A constructor that raises leaves nothing behind.
template <class T>
T& make_owned(TComponent& owner) {
  auto component = std::make_unique<T>(&owner);
  T& made = *component;
  owner.InsertComponent(std::move(component));
  return made;
}

}  // namespace host
