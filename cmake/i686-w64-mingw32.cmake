# Cross build for 32-bit Windows with MinGW-w64 (Debian's g++-mingw-w64-i686), run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(TWIRLIX_MINGW_TRIPLE i686-w64-mingw32)
# The posix thread model: std::thread and std::mutex need it with this GCC.
find_program(CMAKE_CXX_COMPILER NAMES ${TWIRLIX_MINGW_TRIPLE}-g++-posix ${TWIRLIX_MINGW_TRIPLE}-g++
             REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${TWIRLIX_MINGW_TRIPLE}-gcc-posix ${TWIRLIX_MINGW_TRIPLE}-gcc
             REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${TWIRLIX_MINGW_TRIPLE}-windres REQUIRED)

# Libraries, headers and CMake packages come from the MinGW tree only, never from the Linux
# system's. A project built against an installed Twirlix SDK names the SDK's prefix as another
# root: -DCMAKE_FIND_ROOT_PATH=SDK (or -DTwirlix_DIR=SDK/lib/cmake/Twirlix).
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${TWIRLIX_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Doubles in SSE2 registers, rounded once to IEEE double as on every other build; the x87 is left
# to the 80-bit arithmetic that asks for it (long double).
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
# The GCC and C++ runtimes stay DLLs (copied beside the programs, see windows_runtime.cmake): one
# copy per process, so that exceptions, strings and heap blocks may cross from a package to the
# host. With this toolchain's DWARF unwinder a static runtime in each DLL could not unwind across.

find_program(TWIRLIX_WINE NAMES wine)
if(TWIRLIX_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TWIRLIX_WINE})
endif()
