// The mark of the host class library's public classes and functions: exported from its shared
// library, imported by its users (see platform/api.h).
#pragma once

#include "platform/api.h"

#ifdef TWIRLIX_HOST_BUILDING
#define TWIRLIX_HOST_API TWIRLIX_API_EXPORT
#else
#define TWIRLIX_HOST_API TWIRLIX_API_IMPORT
#endif
