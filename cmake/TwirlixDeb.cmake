# `cpack -G DEB` in the build folder: twirlix_<version>_amd64.deb holding the whole install. For
# the files to land where Debian puts them (/usr/lib/<multiarch>/...), configure with
# CMAKE_INSTALL_PREFIX=/usr; scripts/ci-consumer.sh builds the package so. The dependencies are
# Debian's package names, worked out by dpkg-shlibdeps from the programs and packages where it is
# found, otherwise the runtime libraries of the Debian release we build on.
set(CPACK_PACKAGE_NAME twirlix)
set(CPACK_PACKAGE_VENDOR "Twirlix")
set(CPACK_PACKAGE_CONTACT "Twirlix developers <twirlix@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "TTwirlix: forms that open and close turning, with its tools and packages")
set(CPACK_PACKAGE_DESCRIPTION
    "A C++20 library around TTwirlix, a non-visual component placed on a form: when the form\n"
    "opens, a stored picture of it grows from the centre of its rectangle while it turns, and\n"
    "when it closes the picture shrinks while it turns back. With the twirlix and designer\n"
    "tools, the three package libraries, the headers and a CMake and pkg-config package.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)  # the programs and packages, as Debian ships them; not the archives
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
find_program(TWIRLIX_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(TWIRLIX_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libc6, libgcc-s1, libstdc++6, libpng16-16, libgif7, libwebp7, libwebpmux3")
endif()
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(CPACK_GENERATOR DEB)
else()
  set(CPACK_GENERATOR ZIP)
endif()
include(CPack)
