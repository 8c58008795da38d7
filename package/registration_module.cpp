#include "package/registration_module.h"

#include "component/TTwirlix.h"
#include "host/packages/palette.h"

namespace TWIRLIX_REGISTRATION_MODULE {

void Register() {
  host::RegisterComponents("NewComponent", {TTwirlix::StaticClass()});
}

}  // namespace TWIRLIX_REGISTRATION_MODULE
