// The component palette of the form designer: pages in the order they were first named, each
// with its component classes in the order they were registered. RegisterComponents, which a
// package's Register procedure calls, adds classes to a page and to the class registry (so
// that form files can name them). One palette per process; PaletteScope gives a test or a tool
// a palette of its own for a scope. Main thread only.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "host/api.h"
#include "host/objects/TObject.h"

namespace host {

struct PalettePage {
  std::string name;
  std::vector<TClass> classes;
  friend bool operator==(const PalettePage&, const PalettePage&) = default;
};

// One RegisterComponents call as it was made: the page and the list of classes.
struct ComponentRegistration {
  std::string page;
  std::vector<TClass> classes;
  friend bool operator==(const ComponentRegistration&, const ComponentRegistration&) = default;
};

class TWIRLIX_HOST_API Palette {
 public:
  // A class already on the page is not added twice; a null class raises std::invalid_argument.
  void add(std::string_view page, TClass cls);
  // Takes the class off every page, and out of the registrations; a page left empty goes.
  void remove(TClass cls);
  const std::vector<PalettePage>& pages() const { return pages_; }
  const PalettePage* find_page(std::string_view name) const;

  // The RegisterComponents calls that reached this palette, in order (a designer shows what a
  // package registered; tests count the calls).
  const std::vector<ComponentRegistration>& registrations() const { return registrations_; }
  void record(ComponentRegistration registration);

 private:
  std::vector<PalettePage> pages_;
  std::vector<ComponentRegistration> registrations_;
};

TWIRLIX_HOST_API Palette& palette();

// Puts an empty palette in place for a scope, and the previous one back at its end.
class TWIRLIX_HOST_API PaletteScope {
 public:
  PaletteScope();
  ~PaletteScope();
  PaletteScope(const PaletteScope&) = delete;
  PaletteScope& operator=(const PaletteScope&) = delete;

 private:
  Palette saved_;
};

TWIRLIX_HOST_API void RegisterComponents(const std::string& page,
                                         std::initializer_list<TClass> classes);
TWIRLIX_HOST_API void RegisterComponents(const std::string& page,
                                         const std::vector<TClass>& classes);

}  // namespace host
