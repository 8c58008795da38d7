# How a library of Twirlix offers itself to the code that links it.
#
# The sources of every library include from the project root ("platform/win32.h"), but a user of
# the libraries sees only their public headers: those a program that puts a TTwirlix on a form
# needs, and what they include. A user includes them under the project's own prefix,
# <twirlix/component/TTwirlix.h>, with the folder above twirlix/ on the include path and nothing
# else: platform/display.h is too common a name to put on someone's path. They are copied at
# configure time, under the same relative paths, into ${TWIRLIX_PUBLIC_INCLUDE_DIR}, their
# includes of each other written <twirlix/...>, and an install puts those copies into
# include/twirlix/, with the generated twirlix/version.h. Our own targets add the source root
# as an include directory of their own: the libraries here, as a PRIVATE one, everything else
# (packages, tools, tests, benchmarks, fuzzers) through the top folder's include_directories. A
# target's own include directories come before those it inherits, so inside the project a header
# is always found in the source tree and never in the copy: one file, one #pragma once.
#
# Static and shared. Every library is a static archive, which is what the project's own programs,
# packages and tests link: they use the libraries' internal functions too, and a program that
# hosts packages contains the host and platform whole (cmake/TwirlixExportHost.cmake). With
# BUILD_SHARED_LIBS=ON each library is also built as a shared one (libtwirlix.so.1 and so on,
# SONAME with the major version) from the same sources, with every symbol hidden but those its
# public headers mark (platform/api.h); Twirlix::<name> is then the shared library, for users and
# for installs, and Twirlix::<name>_static the archive.

# The folders an install makes are 0755 under any umask: a tree from `git archive` is often
# built under 002, and Debian's folders are 0755.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(TWIRLIX_PUBLIC_INCLUDE_ROOT ${PROJECT_BINARY_DIR}/include)
set(TWIRLIX_PUBLIC_INCLUDE_DIR ${TWIRLIX_PUBLIC_INCLUDE_ROOT}/twirlix)
set(TWIRLIX_INSTALL_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/twirlix)
# Until 2.0 the folder twirlix/ itself stays on the libraries' include path too, so that a
# program of 1.0's days, #include "component/TTwirlix.h", still builds unchanged.
set(TWIRLIX_OLD_INCLUDE_PATH ON)

# The version macros, for C and C++: twirlix/version.h beside the public headers.
configure_file(${TWIRLIX_ROOT}/cmake/version.h.in ${TWIRLIX_PUBLIC_INCLUDE_DIR}/version.h @ONLY)
if(TWIRLIX_INSTALL)
  install(FILES ${TWIRLIX_PUBLIC_INCLUDE_DIR}/version.h DESTINATION ${TWIRLIX_INSTALL_INCLUDE_DIR}
          COMPONENT development)
endif()

# twirlix_publish_header(header): the user's copy of a public header (a path from the project
# root), its includes of our other headers under the prefix; written only when it changes.
function(twirlix_publish_header header)
  file(READ ${TWIRLIX_ROOT}/${header} text)
  string(REGEX REPLACE "(^|\n)([ \t]*#[ \t]*include[ \t]*)\"([^\"]+)\"" "\\1\\2<twirlix/\\3>"
         text "${text}")
  set(draft ${PROJECT_BINARY_DIR}/CMakeFiles/twirlix_public/${header})
  file(WRITE ${draft} "${text}")
  get_filename_component(folder ${TWIRLIX_PUBLIC_INCLUDE_DIR}/${header} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  file(COPY_FILE ${draft} ${TWIRLIX_PUBLIC_INCLUDE_DIR}/${header} ONLY_IF_DIFFERENT)
  set_property(DIRECTORY ${TWIRLIX_ROOT} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${TWIRLIX_ROOT}/${header})
endfunction()
# The packages are opened by path, never linked: they go beside the libraries, in a folder of
# their own.
set(TWIRLIX_PACKAGE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/twirlix)

# twirlix_library(target NAME name HEADERS header...)
#   Makes `target` (a library added already) the library Twirlix::`name`: C++20 for whoever links
#   it, the public include directory in the build tree and in an install, the source root for its
#   own sources, and the given public headers (paths from the project root) copied and installed.
function(twirlix_library target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "NAME" "HEADERS")
  add_library(Twirlix::${arg_NAME}_static ALIAS ${target})
  if(BUILD_SHARED_LIBS)
    set_target_properties(${target} PROPERTIES EXPORT_NAME ${arg_NAME}_static)
    # At the end of the library's own list, once its options and dependencies are all set. A
    # deferred call reads its arguments when it runs: they are written into it here.
    cmake_language(EVAL CODE
      "cmake_language(DEFER CALL twirlix_shared_library [[${target}]] [[${arg_NAME}]])")
  else()
    add_library(Twirlix::${arg_NAME} ALIAS ${target})
    set_target_properties(${target} PROPERTIES EXPORT_NAME ${arg_NAME})
  endif()
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_include_directories(${target}
    PUBLIC $<BUILD_INTERFACE:${TWIRLIX_PUBLIC_INCLUDE_ROOT}>
           $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>
    PRIVATE ${TWIRLIX_ROOT})
  if(TWIRLIX_OLD_INCLUDE_PATH)
    target_include_directories(${target}
      PUBLIC $<BUILD_INTERFACE:${TWIRLIX_PUBLIC_INCLUDE_DIR}>
             $<INSTALL_INTERFACE:${TWIRLIX_INSTALL_INCLUDE_DIR}>)
  endif()
  foreach(header IN LISTS arg_HEADERS)
    twirlix_publish_header(${header})
    get_filename_component(folder ${header} DIRECTORY)
    if(TWIRLIX_INSTALL)
      install(FILES ${TWIRLIX_PUBLIC_INCLUDE_DIR}/${header}
              DESTINATION ${TWIRLIX_INSTALL_INCLUDE_DIR}/${folder} COMPONENT development)
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY TWIRLIX_PUBLIC_HEADERS ${arg_HEADERS})
  set_property(GLOBAL APPEND PROPERTY TWIRLIX_LIBRARIES ${target})
endfunction()

# twirlix_shared_library(target name): the shared twin of the static library `target`, from the
# same sources with the same options, include directories and dependencies (their shared twins
# where they are ours), symbols hidden unless marked. Its sources see TWIRLIX_<NAME>_BUILDING
# (TWIRLIX_BUILDING for the component), which makes the marks exports.
function(twirlix_shared_library target name)
  set(shared ${target}_shared)
  get_target_property(sources ${target} SOURCES)
  add_library(${shared} SHARED ${sources})
  add_library(Twirlix::${name} ALIAS ${shared})
  foreach(property IN ITEMS COMPILE_OPTIONS COMPILE_DEFINITIONS INCLUDE_DIRECTORIES
                   COMPILE_FEATURES INTERFACE_INCLUDE_DIRECTORIES INTERFACE_COMPILE_FEATURES
                   INTERFACE_COMPILE_DEFINITIONS INTERFACE_COMPILE_OPTIONS LINK_LIBRARIES
                   INTERFACE_LINK_LIBRARIES)
    get_target_property(values ${target} ${property})
    if(NOT values)
      continue()
    endif()
    set(twins "")
    foreach(value IN LISTS values)
      if(TARGET ${value}_shared AND value MATCHES "^twirlix(_[a-z]+)?$")
        set(value ${value}_shared)
      endif()
      list(APPEND twins "${value}")
    endforeach()
    set_property(TARGET ${shared} PROPERTY ${property} "${twins}")
  endforeach()
  if(name STREQUAL "twirlix")
    set(building TWIRLIX_BUILDING)
  else()
    string(TOUPPER "TWIRLIX_${name}_BUILDING" building)
  endif()
  set_target_properties(${shared} PROPERTIES
    OUTPUT_NAME ${target} EXPORT_NAME ${name} DEFINE_SYMBOL ${building}
    VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  if(WIN32)
    # dllexport while it is built, dllimport for whoever links it (platform/api.h).
    target_compile_definitions(${shared} PUBLIC TWIRLIX_SHARED_LIBS)
  elseif(NOT APPLE)
    target_link_options(${shared} PRIVATE "LINKER:--no-undefined")
  endif()
  set_property(GLOBAL APPEND PROPERTY TWIRLIX_SHARED_LIBRARIES ${shared})
endfunction()

# Fails the configuration when a public header includes one of ours that is not public: the
# installed headers would not compile. Removes the copies of headers that are no longer public,
# so that the build tree shows what an install does.
function(twirlix_check_public_headers)
  get_property(headers GLOBAL PROPERTY TWIRLIX_PUBLIC_HEADERS)
  file(GLOB_RECURSE copies RELATIVE ${TWIRLIX_PUBLIC_INCLUDE_DIR} ${TWIRLIX_PUBLIC_INCLUDE_DIR}/*)
  foreach(copy IN LISTS copies)
    if(NOT copy IN_LIST headers AND NOT copy STREQUAL "version.h")
      file(REMOVE ${TWIRLIX_PUBLIC_INCLUDE_DIR}/${copy})
    endif()
  endforeach()
  foreach(header IN LISTS headers)
    file(STRINGS ${TWIRLIX_ROOT}/${header} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" included "${line}")
      if(NOT included IN_LIST headers)
        message(FATAL_ERROR "public header ${header} includes ${included}, which is not public: "
                            "add it to its library's HEADERS or include it elsewhere")
      endif()
    endforeach()
  endforeach()
endfunction()

# twirlix_dependency(package [PKG_CONFIG module]): records that a library links an imported
# target of `package` (found with find_package beside the call), so that the installed CMake
# package finds it too, through find_dependency, before it names the target; and that twirlix.pc
# requires the pkg-config `module` (the static libraries' users link it too).
#   find_package(X11 REQUIRED)
#   target_link_libraries(twirlix_platform PUBLIC X11::X11)
#   twirlix_dependency(X11 PKG_CONFIG x11)
function(twirlix_dependency package)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "PKG_CONFIG" "")
  set_property(GLOBAL APPEND PROPERTY TWIRLIX_FIND_DEPENDENCIES ${package})
  if(arg_PKG_CONFIG)
    set_property(GLOBAL APPEND PROPERTY TWIRLIX_PC_REQUIRES ${arg_PKG_CONFIG})
  endif()
endfunction()
