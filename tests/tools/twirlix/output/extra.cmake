# The output tests run the twirlix program, and decode the WebP it writes with libwebp's
# animation decoder.
include(${TWIRLIX_ROOT}/tests/tools/twirlix/fixtures/tool_tests.cmake)
twirlix_tool_run_test(test_${area})
find_package(PkgConfig REQUIRED)
pkg_check_modules(WEBPDEMUX REQUIRED IMPORTED_TARGET libwebpdemux)
target_link_libraries(test_${area} PRIVATE PkgConfig::WEBPDEMUX)
