# `cpack -G DEB` in the build folder: the install split into Debian's packages, one for each
# install component (cmake/TwirlixInstall.cmake):
#   libtwirlix1     section libs      the shared libraries (a build with BUILD_SHARED_LIBS=ON)
#   libtwirlix-dev  section libdevel  headers, static libraries, the .so links, the CMake and
#                                     pkg-config files; needs libx11-dev and libxext-dev, as they do
#   twirlix         section graphics  the twirlix and twirlix-designer programs, their man
#                                     pages and the packages PacTwirlixD7, D6 and D5
# Each holds the copyright and the Debian changelog in /usr/share/doc/<package>/. For the files to
# land where Debian puts them (/usr/lib/<multiarch>/...), configure with CMAKE_INSTALL_PREFIX=/usr;
# scripts/ci-consumer.sh builds the packages so and scripts/check-deb.sh checks them with lintian.
# The dependencies on other packages are Debian's package names, worked out by dpkg-shlibdeps
# where it is found, otherwise the runtime libraries of the Debian release we build on.
set(CPACK_PACKAGE_NAME twirlix)
set(CPACK_PACKAGE_VENDOR "Twirlix developers")
set(CPACK_PACKAGE_CONTACT "Twirlix developers <twirlix@users.noreply.github.com>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)  # the packaging's own revision, as in the changelog
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)  # the programs and shared objects, as Debian ships them
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEB_COMPONENT_INSTALL ON)
# The control files' modes are Debian's (0644), whatever the source tree's are: a tree unpacked
# from `git archive` under umask 002 has its files 0664.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# And the folders' modes 0755, as Debian has them (cmake/TwirlixLibrary.cmake).
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})

# One description for each package: the synopsis on the first line, then the long description,
# whose lines CPack indents. One string with its own line breaks: a list would be joined by ";".
# (No CPACK_PACKAGE_DESCRIPTION_SUMMARY: CPack would put it before each as a second synopsis.)
set(twirlix_about
    "TTwirlix is a non-visual component placed on a form: when the form opens, a\n"
    "stored picture of it grows from the centre of its rectangle while it turns,\n"
    "and when it closes the picture shrinks while it turns back. It runs on a\n"
    "headless in-memory screen or on X11.")
string(CONCAT about ${twirlix_about})
string(CONCAT CPACK_DEBIAN_RUNTIME_DESCRIPTION
       "TTwirlix component library: forms that open and close turning\n" "${about}\n"
       "This package holds the shared libraries.")
string(CONCAT CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
       "TTwirlix component library: development files\n" "${about}\n"
       "This package holds the headers, the static libraries, and the CMake and\n"
       "pkg-config files to build programs with it.")
string(CONCAT CPACK_DEBIAN_TOOLS_DESCRIPTION
       "tools to see and design forms that open and close turning\n" "${about}\n"
       "This package holds twirlix, which renders the effects to an animation and\n"
       "looks inside the stored files, twirlix-designer, which loads the\n"
       "component's packages and edits form files, and the packages themselves.")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libtwirlix1)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libtwirlix-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME twirlix)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION graphics)
set(twirlix_deb_version "${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libx11-dev, libxext-dev, libxrandr-dev")
if(BUILD_SHARED_LIBS)
  set(CPACK_COMPONENTS_ALL runtime development tools)
  string(PREPEND CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS
         "libtwirlix1 (= ${twirlix_deb_version}), ")
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)  # libtwirlix1's shlibs file
  # ldconfig through dpkg's trigger, as Debian asks of a package of shared libraries. (CPack's
  # own postinst and postrm call it as well, which lintian only warns of: a package without them
  # would need empty scripts of its own, which it warns of too.)
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${TWIRLIX_ROOT}/cmake/debian/triggers)
else()
  set(CPACK_COMPONENTS_ALL development tools)  # no shared libraries: no libtwirlix1
endif()
find_program(TWIRLIX_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(TWIRLIX_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_TOOLS_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6, libx11-6, libxext6, libxrandr2")
  set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS
      "libc6, libgcc-s1, libstdc++6, libpng16-16, libgif7, libwebp7, libwebpmux3, libx11-6, libxext6, libxrandr2")
endif()

# The copyright and the changelog, gzipped as Debian keeps it (-n: no name or time inside, so
# that the same changelog gives the same bytes), in each package's documentation folder.
set(twirlix_changelog ${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/debian)
execute_process(COMMAND gzip -9nc ${TWIRLIX_ROOT}/cmake/debian/changelog
                OUTPUT_FILE ${twirlix_changelog} COMMAND_ERROR_IS_FATAL ANY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${TWIRLIX_ROOT}/cmake/debian/changelog)
foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  string(TOUPPER ${component} upper)
  install(FILES ${TWIRLIX_ROOT}/cmake/debian/copyright ${twirlix_changelog}
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_DEBIAN_${upper}_PACKAGE_NAME}
          COMPONENT ${component})
endforeach()

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(CPACK_GENERATOR DEB)
else()
  set(CPACK_GENERATOR ZIP)
endif()
include(CPack)
