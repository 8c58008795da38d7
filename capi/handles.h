// The handles C callers hold: opaque numbers, each given once in the life of the process, that
// name a form or a component in one table. A number freed, never given or of the other kind is
// refused (TWIRLIX_BAD_HANDLE), so a handle used after its free, or freed twice, does no harm.
//
// A form owns the components made on it: freeing it frees them, and their numbers die with it.
// What is playing an effect (and the form under it) is busy until the effect ends: a frame
// listener cannot free it or start another effect on it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "capi/twirlix.h"
#include "component/TTwirlix.h"
#include "host/objects/TForm.h"

namespace capi {

struct ComponentEntry {
  std::unique_ptr<TTwirlix> twirlix;
  std::uintptr_t form = 0;
  int busy = 0;
};

struct FormEntry {
  std::unique_ptr<host::TForm> form;
  std::vector<std::uintptr_t> components;  // in the order they were made
  int busy = 0;                            // components of it that are playing
};

// Marks a component and its form busy for a scope.
class BusyScope {
 public:
  BusyScope(ComponentEntry& component, FormEntry& form);
  ~BusyScope();
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  ComponentEntry& component_;
  FormEntry& form_;
};

class HandleTable {
 public:
  twirlix_form* add_form(std::unique_ptr<host::TForm> form);
  twirlix_component* add_component(twirlix_form* form, std::unique_ptr<TTwirlix> twirlix);

  // Throw Failure (TWIRLIX_BAD_HANDLE) for a handle that names nothing alive of that kind.
  FormEntry& form(twirlix_form* handle);
  ComponentEntry& component(twirlix_component* handle);
  FormEntry& form_of(const ComponentEntry& component);

  // Null: nothing. Throw Failure (TWIRLIX_BUSY) while it (or one of its components) plays.
  void free_form(twirlix_form* handle);
  void free_component(twirlix_component* handle);

  bool has_forms() const { return !forms_.empty(); }

 private:
  std::uintptr_t next_id();

  std::uintptr_t last_id_ = 0;
  // Maps, not hash tables: an entry stays where it is while others come and go, which a frame
  // listener that makes or frees other forms relies on.
  std::map<std::uintptr_t, FormEntry> forms_;
  std::map<std::uintptr_t, ComponentEntry> components_;
};

HandleTable& handles();  // the process's one table

}  // namespace capi
