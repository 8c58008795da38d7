# What `cmake --install` puts where (GNUInstallDirs), and the .deb that CPack makes of it:
#   include/twirlix/...          the public headers (cmake/TwirlixLibrary.cmake), included as
#                                <twirlix/component/TTwirlix.h>, and twirlix/version.h
#   lib/libtwirlix*.a            the four libraries
#   lib/libtwirlix*.so.1         and, built with BUILD_SHARED_LIBS, the shared ones, with their
#                                lib*.so links for the linker
#   lib/twirlix/PacTwirlixD*.so  the packages (package/packages.cmake)
#   bin/twirlix, bin/twirlix-designer  the tools, and their man pages (cmake/TwirlixManPage.cmake)
#   lib/cmake/Twirlix/           the CMake package: find_package(Twirlix CONFIG) gives
#                                Twirlix::twirlix, ::effect, ::host and ::platform (shared when
#                                built so, with the archives as Twirlix::twirlix_static and so on)
#   lib/pkgconfig/twirlix.pc     the same for pkg-config (the archives: --static)
#   include/twirlix/twirlix.h    the C interface (capi/), Twirlix::c_api, lib/pkgconfig/twirlix-c.pc
#   share/man/man3/twirlix-api.3 its manual
# Each rule names its component, which is its Debian package (cmake/TwirlixDeb.cmake): runtime
# (the shared libraries), development (headers, archives, the links, CMake and pkg-config files)
# and tools (everything else).
#
# The Windows build's install is the SDK a MinGW-w64 (i686) program builds against:
#   bin/libtwirlix*.dll          with BUILD_SHARED_LIBS, the four libraries as DLLs
#   bin/libstdc++-6.dll ...      the MinGW runtime DLLs they were built with (a process has one
#                                C++ runtime: a program must load these same ones)
#   lib/libtwirlix*.dll.a        the DLLs' import libraries, which the linker takes
#   lib/libtwirlix*.a            the static archives
#   include/twirlix/...          the public headers, with platform/windows/message_pump.h
#   lib/cmake/Twirlix/           find_package(Twirlix CONFIG), as above, and
#                                twirlix_copy_runtime_dlls(target), which puts the DLLs a program
#                                needs beside it after each build
#   lib/pkgconfig/twirlix.pc     the same for pkg-config
#   share/doc/twirlix/LICENSE
# The packages, TwirlixHost.dll and twirlix-play.exe are not in it: a program that hosts the
# packages on Windows links TwirlixHost.dll, which the build tree's bin/ holds.
include(CMakePackageConfigHelpers)

set(TWIRLIX_CMAKE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Twirlix)

get_property(twirlix_libraries GLOBAL PROPERTY TWIRLIX_LIBRARIES)
get_property(twirlix_shared_libraries GLOBAL PROPERTY TWIRLIX_SHARED_LIBRARIES)
install(TARGETS ${twirlix_libraries} ${twirlix_shared_libraries} EXPORT TwirlixTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime
                NAMELINK_COMPONENT development
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
install(EXPORT TwirlixTargets NAMESPACE Twirlix:: DESTINATION ${TWIRLIX_CMAKE_INSTALL_DIR}
        COMPONENT development)

# The DLLs a program of the Windows SDK needs beside it, by name in the install's bin/: the
# libraries' (found from the imported targets) and the MinGW runtime's.
set(TWIRLIX_RUNTIME_DLL_NAMES "")
set(TWIRLIX_RUNTIME_INSTALL_DIR ${CMAKE_INSTALL_BINDIR})
if(WIN32)
  include(${TWIRLIX_ROOT}/cmake/windows_runtime.cmake)
  twirlix_mingw_runtime_dlls(dlls)
  foreach(dll IN LISTS dlls)
    get_filename_component(name ${dll} NAME)
    list(APPEND TWIRLIX_RUNTIME_DLL_NAMES ${name})
  endforeach()
endif()

get_property(TWIRLIX_FIND_DEPENDENCIES GLOBAL PROPERTY TWIRLIX_FIND_DEPENDENCIES)
list(REMOVE_DUPLICATES TWIRLIX_FIND_DEPENDENCIES)
configure_package_config_file(${TWIRLIX_ROOT}/cmake/TwirlixConfig.cmake.in
  ${PROJECT_BINARY_DIR}/TwirlixConfig.cmake INSTALL_DESTINATION ${TWIRLIX_CMAKE_INSTALL_DIR}
  PATH_VARS TWIRLIX_PACKAGE_INSTALL_DIR TWIRLIX_RUNTIME_INSTALL_DIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/TwirlixConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/TwirlixConfig.cmake
              ${PROJECT_BINARY_DIR}/TwirlixConfigVersion.cmake
              ${TWIRLIX_ROOT}/cmake/TwirlixExportHost.cmake
        DESTINATION ${TWIRLIX_CMAKE_INSTALL_DIR} COMPONENT development)

# pkg-config: the libraries in link order, with the system libraries they need and the modules
# of their dependencies (twirlix_dependency). Shared libraries bring those themselves: then they
# are only for `pkg-config --static`, which links the archives.
get_property(TWIRLIX_PC_REQUIRES GLOBAL PROPERTY TWIRLIX_PC_REQUIRES)
list(REMOVE_DUPLICATES TWIRLIX_PC_REQUIRES)
string(JOIN ", " TWIRLIX_PC_REQUIRES ${TWIRLIX_PC_REQUIRES})
set(TWIRLIX_PC_LIBS "-ltwirlix -ltwirlix_effect -ltwirlix_host -ltwirlix_platform")
set(TWIRLIX_PC_SYSTEM_LIBS "")
if(CMAKE_DL_LIBS)
  string(APPEND TWIRLIX_PC_SYSTEM_LIBS " -l${CMAKE_DL_LIBS}")
endif()
if(TWIRLIX_X11)
  string(APPEND TWIRLIX_PC_SYSTEM_LIBS " -lXrandr -lXext -lX11")  # the X11 display
endif()
if(WIN32)
  string(APPEND TWIRLIX_PC_SYSTEM_LIBS " -lgdi32 -luser32 -lkernel32")  # the real Win32
endif()
set(TWIRLIX_PC_CFLAGS "")
set(TWIRLIX_PC_OLD_INCLUDE_PATH "")
if(TWIRLIX_OLD_INCLUDE_PATH)
  set(TWIRLIX_PC_OLD_INCLUDE_PATH " -I\${includedir}/twirlix")
endif()
set(TWIRLIX_PC_REQUIRES_LINE "")
if(BUILD_SHARED_LIBS)
  if(TWIRLIX_PC_REQUIRES)
    set(TWIRLIX_PC_REQUIRES_LINE "Requires.private: ${TWIRLIX_PC_REQUIRES}")
  endif()
  set(TWIRLIX_PC_LIBS_PRIVATE "Libs.private:${TWIRLIX_PC_SYSTEM_LIBS}")
  if(WIN32)
    set(TWIRLIX_PC_CFLAGS " -DTWIRLIX_SHARED_LIBS")  # dllimport (platform/api.h)
  endif()
else()
  if(TWIRLIX_PC_REQUIRES)
    set(TWIRLIX_PC_REQUIRES_LINE "Requires: ${TWIRLIX_PC_REQUIRES}")
  endif()
  string(APPEND TWIRLIX_PC_LIBS "${TWIRLIX_PC_SYSTEM_LIBS}")
  set(TWIRLIX_PC_LIBS_PRIVATE "")
endif()
# The prefix is found from the file's own place, so an install may be moved or made elsewhere
# with --prefix.
file(RELATIVE_PATH TWIRLIX_PC_PREFIX ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig
     ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" TWIRLIX_PC_PREFIX "${TWIRLIX_PC_PREFIX}")
configure_file(${TWIRLIX_ROOT}/cmake/twirlix.pc.in ${PROJECT_BINARY_DIR}/twirlix.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/twirlix.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
        COMPONENT development)

# twirlix-c.pc: the C interface, which a C program links alone; what it is made of is only for
# `pkg-config --static` (the archives, and the C++ runtime they need).
set(TWIRLIX_C_PC_LIBS_PRIVATE "${TWIRLIX_PC_LIBS}${TWIRLIX_PC_SYSTEM_LIBS} -lstdc++ -lm")
set(TWIRLIX_C_PC_REQUIRES_LINE "")
if(TWIRLIX_PC_REQUIRES)
  set(TWIRLIX_C_PC_REQUIRES_LINE "Requires.private: ${TWIRLIX_PC_REQUIRES}")
endif()
configure_file(${TWIRLIX_ROOT}/cmake/twirlix-c.pc.in ${PROJECT_BINARY_DIR}/twirlix-c.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/twirlix-c.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
        COMPONENT development)

if(WIN32)
  include(${TWIRLIX_ROOT}/cmake/windows_runtime.cmake)
  twirlix_mingw_runtime_dlls(twirlix_runtime_dlls)
  install(FILES ${twirlix_runtime_dlls} DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
  install(FILES ${TWIRLIX_ROOT}/LICENSE DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/twirlix
          COMPONENT development)
else()
  include(${TWIRLIX_ROOT}/cmake/TwirlixDeb.cmake)
endif()
