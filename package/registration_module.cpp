#include "package/registration_module.h"

#include "component/TTwirlix.h"
#include "host/objects/class_registry.h"
#include "host/packages/palette.h"
#include "package/boundary.h"

namespace TWIRLIX_REGISTRATION_MODULE {

void Register() noexcept {
  twirlix_package::guarded("Register of " TWIRLIX_TEXT(TWIRLIX_REGISTRATION_MODULE), [] {
    host::RegisterComponents("NewComponent", {TTwirlix::StaticClass()});
  });
}

}  // namespace TWIRLIX_REGISTRATION_MODULE

namespace twirlix_package {

// The class reference is the package's own object, so removing it by identity never touches a
// TTwirlix of another generation's package.
void take_back_registration() {
  const host::TClass own = TTwirlix::StaticClass();
  host::palette().remove(own);
  host::unregister_class(own);
}

}  // namespace twirlix_package
