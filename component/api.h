// The mark of the component's public classes and functions: exported from its shared library,
// imported by its users (see platform/api.h).
#pragma once

#include "platform/api.h"

#ifdef TWIRLIX_BUILDING
#define TWIRLIX_API TWIRLIX_API_EXPORT
#else
#define TWIRLIX_API TWIRLIX_API_IMPORT
#endif
