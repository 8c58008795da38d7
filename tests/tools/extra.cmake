# The tools tests run the twirlix program itself and read what it writes with the tool's own
# picture code. A build without the tools still builds the tool for them.
if(NOT TARGET twirlix_tools_common)
  add_subdirectory(${TWIRLIX_ROOT}/tools/common ${CMAKE_BINARY_DIR}/tools/common)
endif()
if(NOT TARGET twirlix_tool)
  add_subdirectory(${TWIRLIX_ROOT}/tools/twirlix ${CMAKE_BINARY_DIR}/tools/twirlix)
endif()
target_link_libraries(test_tools PRIVATE twirlix_tool_core)
target_compile_definitions(test_tools PRIVATE TWIRLIX_TOOL="$<TARGET_FILE:twirlix_tool>")
add_dependencies(test_tools twirlix_tool)

# The WebP tests decode what the tool writes with libwebp's animation decoder.
find_package(PkgConfig REQUIRED)
pkg_check_modules(WEBPDEMUX REQUIRED IMPORTED_TARGET libwebpdemux)
target_link_libraries(test_tools PRIVATE PkgConfig::WEBPDEMUX)
target_sources(test_tools PRIVATE ${TWIRLIX_ROOT}/tests/support/x_server.cpp)  # play runs on a private Xvfb
