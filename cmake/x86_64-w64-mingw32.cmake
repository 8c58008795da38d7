# Cross build for 64-bit Windows with MinGW-w64 (Debian's g++-mingw-w64-x86-64), run under
# wine64. Doubles are in SSE2 registers on x86-64 anyway.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TWIRLIX_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)

# Debian's wine64 loader runs 64-bit programs in a 64-bit prefix; `wine` hands them to it too.
find_program(TWIRLIX_WINE NAMES wine64 wine PATHS /usr/lib/wine)
if(TWIRLIX_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TWIRLIX_WINE})
endif()
