// What the component shows with MessageDlg while a C call runs (its refusals) is taken as the
// call's error instead of being shown, unless the caller asked for it to be shown as well
// (twirlix_show_refusals).
#pragma once

#include <functional>

namespace capi {

// Runs `action`; when the component showed any message, throws Failure (TWIRLIX_REFUSED) with
// them all, one a line, in the component's words (UTF-8) and in English.
void refusing(const std::function<void()>& action);

void set_show_refusals(bool show);

}  // namespace capi
