# The packages PacTwirlixD7, PacTwirlixD6 and PacTwirlixD5: shared libraries built from the same
# sources, each with the generation's digit as TWIRLIX_GENERATION.
#
# A package holds the component and the effect engine (every object of the twirlix and
# twirlix_effect libraries, so that the class and all its methods are exported) and its own
# package, registration and resource modules. It holds nothing of twirlix_host or
# twirlix_platform: those references are left undefined and bound at load time to the host
# program, which exports its host and platform (twirlix_export_host,
# cmake/TwirlixExportHost.cmake), so that the process has one class registry, palette and Display.
# The files are named PacTwirlixD7.so and so on, without the "lib" prefix: a package is opened by
# its path, never linked by name, and its file name is the package's name.
#
# Because the host's symbols are undefined in the library, it cannot be linked with
# --no-undefined. Each package gets a link check instead: a program linked against the package
# and the whole host, which fails to link when the package needs a symbol that neither the host,
# the platform layer nor the system provides (an effect method not written yet, say).
#
# A version script exports what package/exports.cmake names and makes every other symbol local,
# among them the package's copies of inline host functions, which therefore bind inside the
# package (they hold no state: the host's registry, palette and presenter are defined in the host
# alone and stay undefined in the package).
#
# Installed, the packages go to the library directory's twirlix/ folder, where the installed
# designer looks for them.

# GCC gives inline variables and the static locals of inline functions STB_GNU_UNIQUE binding,
# and glibc never unmaps a library that defines such a symbol: dlclose would leave the package in
# the process, and loading it again would find the old one, initialised already. Without that
# binding an unloaded package really goes. Within a process the copies are still one, since the
# host program exports its own and the package's references bind to those first.
set(TWIRLIX_NO_UNIQUE $<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>)
target_compile_options(twirlix PRIVATE ${TWIRLIX_NO_UNIQUE})
target_compile_options(twirlix_effect PRIVATE ${TWIRLIX_NO_UNIQUE})

include(${CMAKE_CURRENT_LIST_DIR}/exports.cmake)

file(GLOB TWIRLIX_PACKAGE_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
list(REMOVE_ITEM TWIRLIX_PACKAGE_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/link_check.cpp)

set(TWIRLIX_PACKAGE_TARGETS "")
foreach(generation 7 6 5)
  set(package PacTwirlixD${generation})
  add_library(${package} SHARED ${TWIRLIX_PACKAGE_SOURCES} $<TARGET_OBJECTS:twirlix>
                                $<TARGET_OBJECTS:twirlix_effect>)
  target_compile_definitions(${package} PRIVATE TWIRLIX_GENERATION=${generation})
  target_compile_options(${package} PRIVATE ${TWIRLIX_NO_UNIQUE})
  target_include_directories(${package} PRIVATE ${TWIRLIX_ROOT})
  set_target_properties(${package} PROPERTIES PREFIX "" OUTPUT_NAME ${package})
  add_dependencies(${package} twirlix twirlix_effect)
  twirlix_package_exports(${generation} exports)
  list(JOIN exports ";\n    " globals)
  set(version_script ${CMAKE_CURRENT_BINARY_DIR}/${package}.map)
  file(CONFIGURE OUTPUT ${version_script}
       CONTENT "{\n  global:\n    ${globals};\n  local:\n    *;\n};\n")
  target_link_options(${package} PRIVATE "LINKER:--version-script=${version_script}")
  set_property(TARGET ${package} APPEND PROPERTY LINK_DEPENDS ${version_script})

  add_executable(${package}_link_check ${CMAKE_CURRENT_SOURCE_DIR}/link_check.cpp)
  target_link_libraries(${package}_link_check PRIVATE ${package})
  target_link_options(${package}_link_check PRIVATE "LINKER:--no-allow-shlib-undefined")
  twirlix_export_host(${package}_link_check)
  list(APPEND TWIRLIX_PACKAGE_TARGETS ${package})
endforeach()
set(TWIRLIX_PACKAGE_TARGETS ${TWIRLIX_PACKAGE_TARGETS} PARENT_SCOPE)
if(TWIRLIX_INSTALL AND TWIRLIX_PACKAGES)
  install(TARGETS ${TWIRLIX_PACKAGE_TARGETS} LIBRARY DESTINATION ${TWIRLIX_PACKAGE_INSTALL_DIR}
                                             RUNTIME DESTINATION ${TWIRLIX_PACKAGE_INSTALL_DIR})
endif()
