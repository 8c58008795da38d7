// The names of one build of the package, all derived from the host generation it is built for
// (TWIRLIX_GENERATION: 5, 6 or 7, given by the build). The same sources make PacTwirlixD5,
// PacTwirlixD6 and PacTwirlixD7; only these names and the required packages differ.
#pragma once

#ifndef TWIRLIX_GENERATION
#error "TWIRLIX_GENERATION (5, 6 or 7) names the host generation the package is built for"
#endif

#define TWIRLIX_JOIN_(a, b) a##b
#define TWIRLIX_JOIN(a, b) TWIRLIX_JOIN_(a, b)
#define TWIRLIX_TEXT_(a) #a
#define TWIRLIX_TEXT(a) TWIRLIX_TEXT_(a)

// The registration module as an identifier: the namespace that qualifies its Register, so that
// the library exports it as Twirlixd7::Register() (mangled _ZN9Twirlixd78RegisterEv).
#define TWIRLIX_REGISTRATION_MODULE TWIRLIX_JOIN(Twirlixd, TWIRLIX_GENERATION)

namespace twirlix_package {

inline constexpr int generation = TWIRLIX_GENERATION;
static_assert(generation >= 5 && generation <= 7, "the package exists for generations 5, 6 and 7");

inline constexpr const char* package_module = "PacTwirlixD" TWIRLIX_TEXT(TWIRLIX_GENERATION);
inline constexpr const char* component_module = "Twirlixd" TWIRLIX_TEXT(TWIRLIX_GENERATION) "_";
inline constexpr const char* registration_module = TWIRLIX_TEXT(TWIRLIX_REGISTRATION_MODULE);
inline constexpr const char* startup_module = "SysInit";

}  // namespace twirlix_package
