#include "capi/handles.h"

#include <algorithm>
#include <utility>

#include "capi/boundary.h"

namespace capi {
namespace {

std::uintptr_t id_of(const void* handle) {
  return reinterpret_cast<std::uintptr_t>(handle);
}

[[noreturn]] void bad_handle(const char* kind) {
  throw Failure(TWIRLIX_BAD_HANDLE, std::string("the ") + kind + " handle names no " + kind +
                                        " (freed, or never made)");
}

[[noreturn]] void busy(const char* what) {
  throw Failure(TWIRLIX_BUSY, std::string("the ") + what +
                                  " is playing an effect: its frame listener cannot do that");
}

}  // namespace

BusyScope::BusyScope(ComponentEntry& component, FormEntry& form)
    : component_(component), form_(form) {
  ++component_.busy;
  ++form_.busy;
}

BusyScope::~BusyScope() {
  --component_.busy;
  --form_.busy;
}

std::uintptr_t HandleTable::next_id() {
  // Never 0 (NULL), never given twice: 2^32 - 1 handles even on a 32-bit system.
  if (last_id_ == UINTPTR_MAX) throw Failure(TWIRLIX_FAILED, "no handle numbers are left");
  return ++last_id_;
}

twirlix_form* HandleTable::add_form(std::unique_ptr<host::TForm> form) {
  const std::uintptr_t id = next_id();
  forms_[id].form = std::move(form);
  return reinterpret_cast<twirlix_form*>(id);
}

twirlix_component* HandleTable::add_component(twirlix_form* form_handle,
                                              std::unique_ptr<TTwirlix> twirlix) {
  FormEntry& owner = form(form_handle);
  owner.components.reserve(owner.components.size() + 1);
  const std::uintptr_t id = next_id();
  ComponentEntry& entry = components_[id];
  entry.twirlix = std::move(twirlix);
  entry.form = id_of(form_handle);
  owner.components.push_back(id);
  return reinterpret_cast<twirlix_component*>(id);
}

FormEntry& HandleTable::form(twirlix_form* handle) {
  const auto it = forms_.find(id_of(handle));
  if (it == forms_.end()) bad_handle("form");
  return it->second;
}

ComponentEntry& HandleTable::component(twirlix_component* handle) {
  const auto it = components_.find(id_of(handle));
  if (it == components_.end()) bad_handle("component");
  return it->second;
}

FormEntry& HandleTable::form_of(const ComponentEntry& component) {
  return forms_.at(component.form);  // a component dies with its form: always there
}

void HandleTable::free_component(twirlix_component* handle) {
  if (handle == nullptr) return;
  const auto it = components_.find(id_of(handle));
  if (it == components_.end()) bad_handle("component");
  if (it->second.busy > 0) busy("component");
  std::vector<std::uintptr_t>& siblings = form_of(it->second).components;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), it->first), siblings.end());
  // Out of the table before it is destroyed: its destructor calls nothing of ours, but a table
  // that names a half-destroyed component would be a trap.
  std::unique_ptr<TTwirlix> twirlix = std::move(it->second.twirlix);
  components_.erase(it);
}

void HandleTable::free_form(twirlix_form* handle) {
  if (handle == nullptr) return;
  const auto it = forms_.find(id_of(handle));
  if (it == forms_.end()) bad_handle("form");
  if (it->second.busy > 0) busy("form");
  // The last-made component first, as an owner destroys what it owns; then the form.
  std::vector<std::uintptr_t> owned = std::move(it->second.components);
  for (auto id = owned.rbegin(); id != owned.rend(); ++id) {
    const auto component = components_.find(*id);
    std::unique_ptr<TTwirlix> twirlix = std::move(component->second.twirlix);
    components_.erase(component);
  }
  std::unique_ptr<host::TForm> form = std::move(it->second.form);
  forms_.erase(it);
}

HandleTable& handles() {
  // Never destroyed: a program that exits with forms still made must not have them torn down
  // after the display they live on (another static) is gone.
  union Storage {
    Storage() : table() {}
    ~Storage() {}
    HandleTable table;
  };
  static Storage storage;
  return storage.table;
}

}  // namespace capi
