// The registration module (Twirlixd7, Twirlixd6 or Twirlixd5): the Register procedure that the
// designer calls when it installs or loads the package. It puts TTwirlix, and nothing else, on
// the palette page "NewComponent".
#pragma once

#include "package/package_names.h"

namespace TWIRLIX_REGISTRATION_MODULE {

// Exported by its qualified name; the package loader finds it through the module's name in the
// package's table.
void Register();

}  // namespace TWIRLIX_REGISTRATION_MODULE
