# What the MinGW-w64 cross builds share, for the triple the toolchain file names in
# TWIRLIX_MINGW_TRIPLE: cmake/i686-w64-mingw32.cmake (32-bit, run under Wine) and
# cmake/x86_64-w64-mingw32.cmake (64-bit, run under wine64).
set(CMAKE_SYSTEM_NAME Windows)

# The posix thread model: std::thread and std::mutex need it with this GCC.
find_program(CMAKE_CXX_COMPILER NAMES ${TWIRLIX_MINGW_TRIPLE}-g++-posix ${TWIRLIX_MINGW_TRIPLE}-g++
             REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${TWIRLIX_MINGW_TRIPLE}-gcc-posix ${TWIRLIX_MINGW_TRIPLE}-gcc
             REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${TWIRLIX_MINGW_TRIPLE}-windres REQUIRED)

# Libraries, headers and CMake packages come from the MinGW tree only, never from the Linux
# system's, and from the prefixes the project names: a project built against an installed
# Twirlix SDK gives -DCMAKE_PREFIX_PATH=SDK (or -DCMAKE_FIND_ROOT_PATH=SDK, or
# -DTwirlix_DIR=SDK/lib/cmake/Twirlix), and the SDK is one more root.
# A prefix given relative is taken from the folder cmake was started in, as the shell does.
set(twirlix_prefixes "")
foreach(prefix IN LISTS CMAKE_PREFIX_PATH)
  if(NOT IS_ABSOLUTE "${prefix}" AND DEFINED ENV{PWD})
    get_filename_component(prefix "${prefix}" ABSOLUTE BASE_DIR "$ENV{PWD}")
  endif()
  list(APPEND twirlix_prefixes "${prefix}")
endforeach()
set(CMAKE_PREFIX_PATH ${twirlix_prefixes})
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${TWIRLIX_MINGW_TRIPLE} ${CMAKE_PREFIX_PATH})
list(REMOVE_DUPLICATES CMAKE_FIND_ROOT_PATH)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The GCC and C++ runtimes stay DLLs (copied beside the programs, see windows_runtime.cmake): one
# copy per process, so that exceptions, strings and heap blocks may cross from a package to the
# host. With the i686 toolchain's DWARF unwinder a static runtime in each DLL could not unwind
# across.
