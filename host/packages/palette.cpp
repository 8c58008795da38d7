/*
 * Keeps two views of what was registered: pages of classes, and the calls as they were made.
 * RegisterComponents checks a list, enters its classes in the class registry and on a page, then
 * records the call. Palette::remove undoes the palette's part alone and leaves the class registry
 * untouched.
 */
#include "host/packages/palette.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "host/objects/class_registry.h"
#include "host/objects/filer_error.h"

namespace host {

void Palette::add(std::string_view page, TClass cls) {
  if (cls == nullptr) throw std::invalid_argument("palette: no class given");
  auto it = std::find_if(pages_.begin(), pages_.end(),
                         [&](const PalettePage& p) { return p.name == page; });
  if (it == pages_.end()) it = pages_.insert(pages_.end(), PalettePage{std::string(page), {}});
  // Duplicates are looked for on this page only, so one class may stand on several pages.
  if (std::find(it->classes.begin(), it->classes.end(), cls) == it->classes.end())
    it->classes.push_back(cls);
}

void Palette::remove(TClass cls) {
  for (PalettePage& page : pages_) std::erase(page.classes, cls);
  // A page dropped here loses its place: adding to that name again puts it last.
  std::erase_if(pages_, [](const PalettePage& page) { return page.classes.empty(); });
  for (ComponentRegistration& registration : registrations_) std::erase(registration.classes, cls);
  std::erase_if(registrations_, [](const ComponentRegistration& registration) {
    return registration.classes.empty();
  });
}

void Palette::record(ComponentRegistration registration) {
  registrations_.push_back(std::move(registration));
}

const PalettePage* Palette::find_page(std::string_view name) const {
  for (const PalettePage& page : pages_)
    if (page.name == name) return &page;
  return nullptr;
}

Palette& palette() {
  static Palette the_palette;
  return the_palette;
}

// The palette object itself stays in place and only its contents move, so references from
// palette() remain valid. Nested scopes must end in reverse order.
PaletteScope::PaletteScope() : saved_(std::exchange(palette(), Palette{})) {}

PaletteScope::~PaletteScope() {
  palette() = std::move(saved_);
}

void RegisterComponents(const std::string& page, const std::vector<TClass>& classes) {
  // Check the whole list first, so that a bad entry registers nothing.
  for (const TClass cls : classes) {
    if (cls == nullptr) throw std::invalid_argument("RegisterComponents: null class in the list");
    // Registering the same class again passes; only a different class under a taken name is
    // refused.
    if (const TClass known = find_class(cls->name); known != nullptr && known != cls)
      throw EFilerError("A class named " + cls->name + " already exists");
  }
  for (const TClass cls : classes) {
    register_class(cls);
    palette().add(page, cls);
  }
  // Registering a class twice on a page gives one page entry but two records.
  palette().record({page, classes});
}

void RegisterComponents(const std::string& page, std::initializer_list<TClass> classes) {
  RegisterComponents(page, std::vector<TClass>(classes));
}

}  // namespace host
