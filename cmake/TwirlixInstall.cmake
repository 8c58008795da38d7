# What `cmake --install` puts where (GNUInstallDirs), and the .deb that CPack makes of it:
#   include/twirlix/...          the public headers (cmake/TwirlixLibrary.cmake)
#   lib/libtwirlix*.a            the four libraries
#   lib/libtwirlix*.so.1         and, built with BUILD_SHARED_LIBS, the shared ones, with their
#                                lib*.so links for the linker
#   lib/twirlix/PacTwirlixD*.so  the packages (package/packages.cmake)
#   bin/twirlix, bin/designer    the tools, and their man pages (cmake/TwirlixManPage.cmake)
#   lib/cmake/Twirlix/           the CMake package: find_package(Twirlix CONFIG) gives
#                                Twirlix::twirlix, ::effect, ::host and ::platform (shared when
#                                built so, with the archives as Twirlix::twirlix_static and so on)
#   lib/pkgconfig/twirlix.pc     the same for pkg-config (the archives: --static)
#   include/twirlix/twirlix.h    the C interface (capi/), Twirlix::c_api, lib/pkgconfig/twirlix-c.pc
# Each rule names its component, which is its Debian package (cmake/TwirlixDeb.cmake): runtime
# (the shared libraries), development (headers, archives, the links, CMake and pkg-config files)
# and tools (everything else).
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

get_property(TWIRLIX_FIND_DEPENDENCIES GLOBAL PROPERTY TWIRLIX_FIND_DEPENDENCIES)
list(REMOVE_DUPLICATES TWIRLIX_FIND_DEPENDENCIES)
configure_package_config_file(${TWIRLIX_ROOT}/cmake/TwirlixConfig.cmake.in
  ${PROJECT_BINARY_DIR}/TwirlixConfig.cmake INSTALL_DESTINATION ${TWIRLIX_CMAKE_INSTALL_DIR}
  PATH_VARS TWIRLIX_PACKAGE_INSTALL_DIR)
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
  string(APPEND TWIRLIX_PC_SYSTEM_LIBS " -lXext -lX11")  # the X11 display
endif()
set(TWIRLIX_PC_CFLAGS "")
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

include(${TWIRLIX_ROOT}/cmake/TwirlixDeb.cmake)
