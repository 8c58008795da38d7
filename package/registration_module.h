// The registration module (Twirlixd7, Twirlixd6 or Twirlixd5): the Register procedure that the
// designer calls when it installs or loads the package. It puts TTwirlix, and nothing else, on
// the palette page "NewComponent".
#pragma once

#include "package/package_names.h"

namespace TWIRLIX_REGISTRATION_MODULE {

// Exported by its qualified name; the package loader finds it through the module's name in the
// package's table. It raises nothing: a refused registration (another package's TTwirlix is
// registered already, say) is reported to the host as a fault of the package (package/boundary.h)
// and leaves the registry and the palette as they were.
void Register() noexcept;

}  // namespace TWIRLIX_REGISTRATION_MODULE

namespace twirlix_package {

// Takes this package's TTwirlix off the palette and out of the class registry, so that nothing in
// the host points into the library once it is unloaded. What another package registered stays,
// even under the same name. Finalize calls it; it raises nothing of its own.
void take_back_registration();

}  // namespace twirlix_package
