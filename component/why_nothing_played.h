// Why an effect of a TTwirlix played nothing or stored nothing: no stored pair yet, the form's
// size changed (from what to what), a stored raster of another shape, the store or its files out
// of reach, the capture failed, the form's window gone, or nothing held for a closing. The effects
// say it in one English line each time, on standard error as "twirlix: <why>" while reporting is
// on: with TWIRLIX_DEBUG=1 in the environment, or after report_why_nothing_played(true). Off, the
// reasons cost nothing but the last is still kept for why_nothing_played().
#pragma once

#include <string>

#include "component/api.h"

// Turns the lines on standard error on or off, whatever TWIRLIX_DEBUG says.
TWIRLIX_API void report_why_nothing_played(bool on);

// The last reason given since the process started or since forget_why_nothing_played(); empty
// when every effect since played and stored what it was asked to.
TWIRLIX_API std::string why_nothing_played();
TWIRLIX_API void forget_why_nothing_played();
