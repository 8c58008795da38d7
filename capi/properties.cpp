// The published properties by name, as text or typed, through the component's own setters.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "capi/boundary.h"
#include "capi/handles.h"
#include "capi/property_text.h"
#include "capi/refusals.h"
#include "component/TTwirlix.h"
#include "host/objects/published_property.h"

namespace capi {
namespace {

// The table is built on the first call and never changed afterwards, so the references from
// property_named and the name pointers handed to C callers stay valid. If building it throws, the
// static counts as uninitialised and the next call tries again.
const std::vector<host::PublishedProperty>& published() {
  static const std::vector<host::PublishedProperty> table =
      host::all_published(TTwirlix::StaticClass());
  return table;
}

// The name is checked before anything else because both the lookup and the error message read it
// as a string. The reference returned points into the table of published().
const host::PublishedProperty& property_named(const char* name) {
  required(name, "name");
  const host::PublishedProperty* property = host::find_published(published(), name);
  if (property == nullptr)
    throw Failure(TWIRLIX_UNKNOWN_PROPERTY,
                  std::string("TTwirlix has no published property '") + name + "'");
  return *property;
}

// The value must already have the type of the property's kind; callers convert it with
// parse_value, from_integer or from_real first. A setter reports a refusal only by showing a
// message, which refusing turns into a Failure, so a normal return means the value was accepted.
void assign(twirlix_component* component, const host::PublishedProperty& property,
            const host::PropertyValue& value) {
  TTwirlix& twirlix = *handles().component(component).twirlix;
  refusing([&] { property.set(twirlix, value); });
}

// Looks up the handle before the name. `property` is an output, set before the value is read, so
// that the caller can name the property in its own errors.
host::PropertyValue value_of(twirlix_component* component, const char* name,
                             const host::PublishedProperty*& property) {
  const TTwirlix& twirlix = *handles().component(component).twirlix;
  property = &property_named(name);
  return property->get(twirlix);
}

}  // namespace
}  // namespace capi

extern "C" {

int TWIRLIX_CALL twirlix_property_count(void) {
  int count = 0;
  // This function has no status to return: if building the table fails, the count stays 0.
  capi::guarded([&] { count = static_cast<int>(capi::published().size()); });
  return count;
}

const char* TWIRLIX_CALL twirlix_property_name(int index) {
  const char* name = nullptr;
  capi::guarded([&] {
    const auto& table = capi::published();
    // The sign is tested before the cast to unsigned. With ten properties, 0 to 9 give a name,
    // while -1 and 10 leave the null pointer.
    if (index >= 0 && static_cast<std::size_t>(index) < table.size())
      name = table[static_cast<std::size_t>(index)].name.c_str();
  });
  return name;
}

twirlix_status TWIRLIX_CALL twirlix_set_property(twirlix_component* component, const char* name,
                                                 const char* value) {
  return capi::guarded([&] {
    capi::handles().component(component);  // a bad handle is told before a bad name
    // The name, the null check and the parsing all come before the setter runs, so a failure in
    // any of them leaves the property as it was.
    const host::PublishedProperty& property = capi::property_named(name);
    capi::required(value, "value");
    capi::assign(component, property, capi::parse_value(property, value));
  });
}

twirlix_status TWIRLIX_CALL twirlix_get_property(twirlix_component* component, const char* name,
                                                 char* buffer, size_t size, size_t* needed) {
  return capi::guarded([&] {
    const host::PublishedProperty* property = nullptr;
    const std::string text = capi::format_value(capi::value_of(component, name, property));
    // Set before the size test, so a caller can pass a null buffer to learn the size, then
    // allocate and call again. A value of "8" needs 2 bytes.
    if (needed != nullptr) *needed = text.size() + 1;
    if (buffer == nullptr || size < text.size() + 1)
      throw capi::Failure(TWIRLIX_TOO_SMALL, property->name + "'s value takes " +
                                                 std::to_string(text.size() + 1) + " bytes");
    std::memcpy(buffer, text.c_str(), text.size() + 1);
  });
}

twirlix_status TWIRLIX_CALL twirlix_set_property_int(twirlix_component* component, const char* name,
                                                     int64_t value) {
  return capi::guarded([&] {
    capi::handles().component(component);
    const host::PublishedProperty& property = capi::property_named(name);
    // The range of the kind is checked before the component's own rules: 70000 for a 16-bit
    // property is TWIRLIX_BAD_VALUE, while 0 for DobwdCreate is in range and comes back from the
    // setter as TWIRLIX_REFUSED.
    capi::assign(component, property, capi::from_integer(property, value));
  });
}

twirlix_status TWIRLIX_CALL twirlix_get_property_int(twirlix_component* component, const char* name,
                                                     int64_t* value) {
  return capi::guarded([&] {
    // The destination is checked before the handle and the name. It is written only after the
    // conversion succeeds, so a failed call leaves the caller's variable alone.
    int64_t& out = capi::required(value, "value");
    const host::PublishedProperty* property = nullptr;
    const host::PropertyValue held = capi::value_of(component, name, property);
    out = capi::to_integer(*property, held);
  });
}

twirlix_status TWIRLIX_CALL twirlix_set_property_double(twirlix_component* component,
                                                        const char* name, double value) {
  return capi::guarded([&] {
    capi::handles().component(component);
    const host::PublishedProperty& property = capi::property_named(name);
    // An integer property is accepted here too if the number is whole and in range: 8.0 is stored
    // as 8, and 8.5 is refused.
    capi::assign(component, property, capi::from_real(property, value));
  });
}

twirlix_status TWIRLIX_CALL twirlix_get_property_double(twirlix_component* component,
                                                        const char* name, double* value) {
  return capi::guarded([&] {
    double& out = capi::required(value, "value");
    const host::PublishedProperty* property = nullptr;
    const host::PropertyValue held = capi::value_of(component, name, property);
    // Integer properties can be read this way as well; only text is refused.
    out = capi::to_real(*property, held);
  });
}

}  // extern "C"
