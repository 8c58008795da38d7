# Cross build for 32-bit Windows with MinGW-w64 (Debian's g++-mingw-w64-i686), run under Wine.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TWIRLIX_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)

# Doubles in SSE2 registers, rounded once to IEEE double as on every other build; the x87 is left
# to the 80-bit arithmetic that asks for it (long double).
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")

find_program(TWIRLIX_WINE NAMES wine)
if(TWIRLIX_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TWIRLIX_WINE})
endif()
