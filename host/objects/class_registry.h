// The class registry: class name -> class reference, as the host library's streaming and its
// packages use it. One registry per process; TForm is in it from the start. Names compare as
// identifiers (ASCII case ignored). Main thread only, like the rest of the host.
#pragma once

#include <string_view>
#include <vector>

#include "host/api.h"
#include "host/objects/TObject.h"

namespace host {

// Registering a class again does nothing; a different class of a name already taken raises
// EFilerError. A null class raises std::invalid_argument.
TWIRLIX_HOST_API void register_class(TClass cls);
// Forgets the class (a package that goes away takes its classes with it); unknown: nothing.
TWIRLIX_HOST_API void unregister_class(TClass cls);

TWIRLIX_HOST_API TClass
find_class(std::string_view name);  // null when none is registered by that name
TWIRLIX_HOST_API TClass get_class(std::string_view name);   // raises EClassNotFound when none is
TWIRLIX_HOST_API std::vector<TClass> registered_classes();  // in the order they were registered

}  // namespace host
