# The packages of the Windows build: PacTwirlixD7.dll, PacTwirlixD6.dll and PacTwirlixD5.dll.
#
# A DLL cannot leave its references to the host open for the loading program to bind, as the
# Linux packages do. So the host class library and the platform layer are one DLL of their own,
# TwirlixHost.dll (every symbol exported), which the packages import and a program that loads
# packages links instead of the static libraries: the process has one class registry, palette,
# MessageDlg presenter and Display. A package holds the component and the effect engine, with its
# package, registration and resource modules, exports what package/exports.cmake names (through a
# module-definition file made from the component's objects), and carries its resources
# twice: in its information table, as on Linux, and as real resources compiled by windres
# (package/windows/package.rc.in), which the system's own FindResource and GetFileVersionInfo read.
enable_language(RC)
include(${CMAKE_CURRENT_SOURCE_DIR}/exports.cmake)
add_library(TwirlixHost SHARED $<TARGET_OBJECTS:twirlix_host> $<TARGET_OBJECTS:twirlix_platform>)
add_library(Twirlix::package_host ALIAS TwirlixHost)
target_link_libraries(TwirlixHost PUBLIC gdi32 user32 kernel32)
target_include_directories(TwirlixHost PUBLIC $<BUILD_INTERFACE:${TWIRLIX_ROOT}>
                                              $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>
                                              $<INSTALL_INTERFACE:${TWIRLIX_INSTALL_INCLUDE_DIR}>)
target_compile_features(TwirlixHost PUBLIC cxx_std_20)
set_target_properties(TwirlixHost PROPERTIES PREFIX "" WINDOWS_EXPORT_ALL_SYMBOLS ON
                                             EXPORT_NAME package_host)

file(GLOB TWIRLIX_PACKAGE_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
list(REMOVE_ITEM TWIRLIX_PACKAGE_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/link_check.cpp)

# The decoration of C and C++ names in 32-bit x86 objects, which 64-bit ones lack.
set(TWIRLIX_SYMBOL_PREFIX "")
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(TWIRLIX_SYMBOL_PREFIX _)
endif()
set(TWIRLIX_SYMBOL_PREFIX ${TWIRLIX_SYMBOL_PREFIX} PARENT_SCOPE)

set(TWIRLIX_PALETTE_BITMAP ${CMAKE_CURRENT_SOURCE_DIR}/windows/TTWIRLIX.bmp)
set(TWIRLIX_PACKAGES "")
foreach(TWIRLIX_GENERATION 7 6 5)
  set(package PacTwirlixD${TWIRLIX_GENERATION})
  set(resources ${CMAKE_CURRENT_BINARY_DIR}/${package}.rc)
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/windows/package.rc.in ${resources} @ONLY)
  set(exports ${CMAKE_CURRENT_BINARY_DIR}/${package}.def)
  add_custom_command(
    OUTPUT ${exports}
    COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} "-DOBJECTS=$<JOIN:$<TARGET_OBJECTS:twirlix>,|>"
            -DGENERATION=${TWIRLIX_GENERATION} -DOUTPUT=${exports}
            -DSYMBOL_PREFIX=${TWIRLIX_SYMBOL_PREFIX}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/windows/make_def.cmake
    DEPENDS $<TARGET_OBJECTS:twirlix> ${CMAKE_CURRENT_SOURCE_DIR}/windows/make_def.cmake
            ${CMAKE_CURRENT_SOURCE_DIR}/exports.cmake
    COMMENT "Listing the exports of ${package}" VERBATIM)
  add_library(${package} SHARED ${TWIRLIX_PACKAGE_SOURCES} ${resources} ${exports}
                                $<TARGET_OBJECTS:twirlix> $<TARGET_OBJECTS:twirlix_effect>)
  target_compile_definitions(${package} PRIVATE TWIRLIX_GENERATION=${TWIRLIX_GENERATION})
  target_include_directories(${package} PRIVATE ${TWIRLIX_ROOT})
  target_link_libraries(${package} PRIVATE TwirlixHost)
  set_target_properties(${package} PROPERTIES PREFIX "" OUTPUT_NAME ${package})
  set_source_files_properties(${resources} PROPERTIES OBJECT_DEPENDS ${TWIRLIX_PALETTE_BITMAP})
  list(APPEND TWIRLIX_PACKAGES ${package})
endforeach()
set(TWIRLIX_PACKAGES ${TWIRLIX_PACKAGES} PARENT_SCOPE)

# Installed, a program of one's own can host them: TwirlixHost.dll beside the SDK's other DLLs,
# its import library as Twirlix::package_host (twirlix_export_host links it), and the packages in
# the folder Twirlix_PACKAGE_DIR names.
if(TWIRLIX_INSTALL)
  install(TARGETS TwirlixHost EXPORT TwirlixTargets
          RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
  install(TARGETS ${TWIRLIX_PACKAGES} RUNTIME DESTINATION ${TWIRLIX_PACKAGE_INSTALL_DIR}
          LIBRARY DESTINATION ${TWIRLIX_PACKAGE_INSTALL_DIR} ARCHIVE EXCLUDE_FROM_ALL)
endif()
