# What `cmake --install` puts where (GNUInstallDirs), and the .deb that CPack makes of it:
#   include/twirlix/...          the public headers (cmake/TwirlixLibrary.cmake)
#   lib/libtwirlix*.a            the four libraries
#   lib/twirlix/PacTwirlixD*.so  the packages (package/packages.cmake)
#   bin/twirlix, bin/designer    the tools, and their man pages (cmake/TwirlixManPage.cmake)
#   lib/cmake/Twirlix/           the CMake package: find_package(Twirlix CONFIG) gives
#                                Twirlix::twirlix, ::effect, ::host and ::platform
#   lib/pkgconfig/twirlix.pc     the same for pkg-config
include(CMakePackageConfigHelpers)

set(TWIRLIX_CMAKE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Twirlix)

get_property(twirlix_libraries GLOBAL PROPERTY TWIRLIX_LIBRARIES)
install(TARGETS ${twirlix_libraries} EXPORT TwirlixTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(EXPORT TwirlixTargets NAMESPACE Twirlix:: DESTINATION ${TWIRLIX_CMAKE_INSTALL_DIR})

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
        DESTINATION ${TWIRLIX_CMAKE_INSTALL_DIR})

# pkg-config: the libraries in link order, with the system libraries they need and the modules
# of their dependencies (twirlix_dependency).
get_property(TWIRLIX_PC_REQUIRES GLOBAL PROPERTY TWIRLIX_PC_REQUIRES)
list(REMOVE_DUPLICATES TWIRLIX_PC_REQUIRES)
string(JOIN ", " TWIRLIX_PC_REQUIRES ${TWIRLIX_PC_REQUIRES})
set(TWIRLIX_PC_LIBS "-ltwirlix -ltwirlix_effect -ltwirlix_host -ltwirlix_platform")
if(CMAKE_DL_LIBS)
  string(APPEND TWIRLIX_PC_LIBS " -l${CMAKE_DL_LIBS}")
endif()
if(TWIRLIX_X11)
  string(APPEND TWIRLIX_PC_LIBS " -lXext -lX11")  # the X11 display
endif()
# The prefix is found from the file's own place, so an install may be moved or made elsewhere
# with --prefix.
file(RELATIVE_PATH TWIRLIX_PC_PREFIX ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig
     ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" TWIRLIX_PC_PREFIX "${TWIRLIX_PC_PREFIX}")
configure_file(${TWIRLIX_ROOT}/cmake/twirlix.pc.in ${PROJECT_BINARY_DIR}/twirlix.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/twirlix.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

include(${TWIRLIX_ROOT}/cmake/TwirlixDeb.cmake)
