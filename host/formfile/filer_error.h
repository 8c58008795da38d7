// The streaming errors live with the class registry, which raises them too; this name stays for
// the programs that include it from here.
#pragma once

#include "host/objects/filer_error.h"
