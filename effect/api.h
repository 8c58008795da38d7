// The mark of the effect engine's entry points, which the component calls: exported from its
// shared library, imported by the component's (see platform/api.h). The engine's public headers
// hold plain values only; these entry points are its face to the component, not to users.
#pragma once

#include "platform/api.h"

#ifdef TWIRLIX_EFFECT_BUILDING
#define TWIRLIX_EFFECT_API TWIRLIX_API_EXPORT
#else
#define TWIRLIX_EFFECT_API TWIRLIX_API_IMPORT
#endif
