// What a declaration of the libraries' public face carries so that a shared build exports it:
// each library marks its public classes and functions with its own macro (TWIRLIX_PLATFORM_API
// here; TWIRLIX_HOST_API, TWIRLIX_EFFECT_API and TWIRLIX_API in the libraries above), and a
// shared library is compiled with everything else hidden.
//
// A shared library's own sources are compiled with TWIRLIX_<LIBRARY>_BUILDING, and whoever links
// the shared libraries gets TWIRLIX_SHARED_LIBS from their targets (or twirlix.pc). On Windows
// that chooses between dllexport, dllimport and nothing (the static libraries); elsewhere the
// mark is the default visibility, which is what the static libraries have anyway.
#pragma once

#if defined(_WIN32) && defined(TWIRLIX_SHARED_LIBS)
#define TWIRLIX_API_EXPORT __declspec(dllexport)
#define TWIRLIX_API_IMPORT __declspec(dllimport)
#elif defined(_WIN32)
#define TWIRLIX_API_EXPORT
#define TWIRLIX_API_IMPORT
#else
#define TWIRLIX_API_EXPORT __attribute__((visibility("default")))
#define TWIRLIX_API_IMPORT __attribute__((visibility("default")))
#endif

#ifdef TWIRLIX_PLATFORM_BUILDING
#define TWIRLIX_PLATFORM_API TWIRLIX_API_EXPORT
#else
#define TWIRLIX_PLATFORM_API TWIRLIX_API_IMPORT
#endif
