// The effects' check of a form's rectangle before they touch the screen or the store: a form
// whose far edges lie beyond the 32-bit coordinates (edges_fit) plays and stores nothing, and
// the why report says so.
#pragma once

#include <string_view>

#include "effect/inputs.h"

namespace effect {

// True when the rectangle fits; otherwise reports why `what` ("the opening") does nothing.
bool edges_fit_or_report(const FormRect& form, std::string_view what);

}  // namespace effect
