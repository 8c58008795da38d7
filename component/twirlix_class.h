// The class reference of TTwirlix in the host's class registry: register_twirlix_class puts it
// there (idempotent), so that form files can name it. A package's Register procedure goes
// through RegisterComponents, which registers it too.
#pragma once

#include "component/api.h"

TWIRLIX_API void register_twirlix_class();
